#include "evalon.h"

#include "evalonlogging.h"
#include "evalonwidget.h"
#include "scriptfile.h"

#include <QScriptEngine>
#include <QScriptValue>

Evalon::Evalon(QObject* parent)
    : QObject(parent)
    , currentEngine(nullptr)
    , scriptsDir(QString())
{
}

// Every engine is a child of this object and goes with it; the published
// objects belong to the host and are never deleted here.
Evalon::~Evalon() = default;

bool Evalon::initialize()
{
    auto* created = new QScriptEngine(this);
    currentEngine = created;
    for (const QString& path : qAsConst(startupScripts))
        evaluateScript(path);
    return currentEngine != nullptr;
}

void Evalon::reset()
{
    // A script that lets events run (a log line does) can be in the middle
    // of its evaluation when Reset is clicked: deleting its engine under it
    // would pull the ground from under the running script.
    if (currentEngine && currentEngine->isEvaluating()) {
        qCDebug(lcEvalon) << "Evalon: the environment is not reset while a script is running";
        return;
    }
    delete currentEngine;
    currentEngine = nullptr;
    if (initialize()) {
        // Copied first: nothing published here may change the list, but the
        // loop must not depend on that.
        const auto remembered = publishedObjects;
        for (const auto& entry : remembered) {
            if (entry.first)
                addObjectInternal(entry.first, entry.second, false);
        }
    }

    // Every console window open on this holder shares the one environment,
    // and the engine it evaluated in is gone. Each is therefore reset the same
    // way as the window whose button was pressed: it gets the new engine, its
    // prompt numbering restarts and its output pane is emptied, so no window
    // keeps a deleted engine and none pretends that the definitions made in
    // it still exist. The history of each window stays.
    Q_EMIT environmentReset();
}

void Evalon::addObject(QObject* object, const QString& name)
{
    addObjectInternal(object, name, true);
}

void Evalon::addStartupScript(const QString& path)
{
    startupScripts.append(path);
}

QWidget* Evalon::createEvalonWidget(QWidget* parent)
{
    if (!currentEngine && !initialize())
        return nullptr;
    return new EvalonWidget(this, parent);
}

QDir Evalon::scriptsFolder() const
{
    return scriptsDir;
}

void Evalon::setScriptsFolder(const QDir& folder)
{
    scriptsDir = folder;
}

QScriptEngine* Evalon::engine() const
{
    return currentEngine;
}

void Evalon::evaluateScript(const QString& path)
{
    QString text;
    if (!ScriptFile::read(path, text)) {
        qCWarning(lcEvalon).noquote() << "Failed to evaluate script:" << path;
        return;
    }

    const QScriptValue result = currentEngine->evaluate(text, QString(), 1);
    if (currentEngine->hasUncaughtException()) {
        qCDebug(lcEvalon).noquote() << path
                           << QStringLiteral("Uncaught exception at line %1:")
                                  .arg(currentEngine->uncaughtExceptionLineNumber())
                           << result.toString();
    }
}

void Evalon::addObjectInternal(QObject* object, const QString& name, bool remember)
{
    if (!currentEngine && !initialize())
        return;

    // Qt ownership: the host keeps its objects, the engine never deletes
    // them. Only the object's own class is shown, not what it inherits nor
    // the named children it happens to hold.
    const QScriptValue wrapper = object
        ? currentEngine->newQObject(object, QScriptEngine::QtOwnership,
                                   QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeChildObjects)
        : QScriptValue(QScriptValue::NullValue);
    currentEngine->globalObject().setProperty(name, wrapper, QScriptValue::KeepExistingFlags);

    if (remember)
        publishedObjects.append(qMakePair(QPointer<QObject>(object), name));
}
