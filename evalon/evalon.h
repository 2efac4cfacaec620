#ifndef EVALON_EVALON_H
#define EVALON_EVALON_H

#include "evalonglobal.h"

#include <QDir>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

class QScriptEngine;
class QWidget;

// Holds the script engine of one console, the objects the host publishes
// into it under global names, the folder whose scripts the console window
// lists, and the start-up scripts that every new engine runs first.
//
// Its meta-object carries only the reset signal: scripts never see this
// object.
class EVALON_EXPORT Evalon : public QObject
{
    Q_OBJECT

public:
    explicit Evalon(QObject* parent = nullptr);
    ~Evalon() override;

    // Makes a new current engine and runs the start-up scripts in it. An
    // earlier engine is kept as a child until this object goes.
    bool initialize();
    // Replaces the current engine: start-up scripts first, then the objects
    // that are still alive are published again in the order they were added.
    void reset();
    void addObject(QObject* object, const QString& name);
    void addStartupScript(const QString& path);
    // A new console window on the current engine, owned by the caller.
    QWidget* createEvalonWidget(QWidget* parent);
    QDir scriptsFolder() const;
    void setScriptsFolder(const QDir& folder);
    // The current engine; null before the first initialize.
    QScriptEngine* engine() const;

Q_SIGNALS:
    // After every reset, whichever window asked for it: every console window
    // open on this holder shares the one environment.
    void environmentReset();

private:
    void evaluateScript(const QString& path);
    void addObjectInternal(QObject* object, const QString& name, bool remember);

    QScriptEngine* currentEngine;
    // Guarded: a published object may be deleted by its owner at any time
    // (a console window's output pane goes with its window), and a reset must
    // then skip it instead of handing a dangling pointer to the new engine.
    QList<QPair<QPointer<QObject>, QString>> publishedObjects;
    QDir scriptsDir;
    QStringList startupScripts;
};

#endif
