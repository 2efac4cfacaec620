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

namespace {

// Objects that host slots hand back stay the host's: a script may use them
// but not delete them under the code that still holds them.
QScriptValue hostObjectToScript(QScriptEngine* engine, QObject* const& object)
{
    if (!object)
        return QScriptValue(QScriptValue::NullValue);
    return engine->newQObject(object, QScriptEngine::QtOwnership, QScriptEngine::ExcludeDeleteLater);
}

void hostObjectFromScript(const QScriptValue& value, QObject*& object)
{
    object = value.toQObject();
}

// A script can claim any length for an "array" (an object with length
// 4294967295 is enough). The hosts take lists no longer than a DMX universe,
// so one element past that is all a conversion reads: the host still sees a
// list that is too long, without the engine first building gigabytes.
const quint32 MaxScriptListLength = 513;

QScriptValue intListToScript(QScriptEngine* engine, const QList<int>& list)
{
    QScriptValue array = engine->newArray(static_cast<uint>(list.size()));
    for (int i = 0; i < list.size(); ++i)
        array.setProperty(static_cast<quint32>(i), QScriptValue(list.at(i)));
    return array;
}

void intListFromScript(const QScriptValue& value, QList<int>& list)
{
    list.clear();
    const quint32 length = qMin(value.property(QStringLiteral("length")).toUInt32(), MaxScriptListLength);
    for (quint32 i = 0; i < length; ++i)
        list.append(value.property(i).toInt32());
}

} // namespace

bool Evalon::initialize()
{
    auto* created = new QScriptEngine(this);
    qScriptRegisterMetaType<QObject*>(created, hostObjectToScript, hostObjectFromScript);
    qScriptRegisterMetaType<QList<int>>(created, intListToScript, intListFromScript);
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
    // them, and neither may a script (no deleteLater). Only the object's own
    // class is shown, not what it inherits nor the named children it happens
    // to hold.
    const QScriptValue wrapper = object
        ? currentEngine->newQObject(object, QScriptEngine::QtOwnership,
                                   QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeChildObjects
                                       | QScriptEngine::ExcludeDeleteLater)
        : QScriptValue(QScriptValue::NullValue);
    currentEngine->globalObject().setProperty(name, wrapper, QScriptValue::KeepExistingFlags);

    if (remember)
        publishedObjects.append(qMakePair(QPointer<QObject>(object), name));
}
