/*
 * Builds the JavaScript that gives the IDE's own pages window.zorvan, and keeps it installed in a
 * web engine profile. updatePageBridge asks pageBridgeScript for the full text, which is a guard
 * followed by the body from buildScript. The body joins Qt's web channel client, tables read from
 * the meta-objects of the two bridged classes, and a shim that turns those tables into
 * promise-returning functions. A method made invokable in C++ therefore reaches the page without
 * an edit here, unless it needs defaults. The body is built once, but the guard is rebuilt on each
 * call, so updatePageBridge must run again when the own-page folders change.
 */
#include "web/pagebridge.h"

#include "gui/zorvanmessagebox.h"
#include "web/javascriptprocessobject.h"
#include "web/javascriptzorvanobject.h"
#include "web/webschemes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QStringList>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// The key by which updatePageBridge finds the script it inserted earlier; other scripts of this
// name in the profile would be removed too.
const QString pagebridgeScriptName = QStringLiteral("zorvan-page-bridge");

// Defaults of the trailing arguments of the shorter forms, as script values.
QStringList defaultsOf(const QByteArray &name)
{
    // Two quote characters, the script's empty string. An empty QString would leave a gap between
    // the commas of the joined list.
    const QString empty = QStringLiteral("\"\"");
    // Defaults line up with the last parameters: openSolution has two and one default, so
    // openSolution(f) fills index 1 from default 1 - (2 - 1) = 0, which is true.
    if (name == "openSolution")
        return { QStringLiteral("true") };
    if (name == "showWarningMessageBox" || name == "showErrorMessageBox")
        return { empty };
    // The page's default differs from the object's own rule, where an empty encoding means the
    // locale's.
    if (name == "readFileToString" || name == "writeStringToFile")
        return { QStringLiteral("\"UTF-8\"") };
    // Matches the prefix test below as well, so it comes first: this chooser has no filter and
    // takes two defaults, not three.
    if (name == "browseExistingDirectory")
        return { empty, empty };
    if (name.startsWith("browse"))
        return { empty, empty, empty };
    if (name == "getDirectoryList")
        return { empty };
    if (name == "formatXMLString")
        return { QStringLiteral("2"), empty };
    // Looked up by the page's name, not spawnAsync. Of the seven parameters the first three have
    // no default, so a page that leaves one of them out passes undefined.
    if (name == "spawn")
        return { QStringLiteral("-1"), QStringLiteral("{}"), QStringLiteral("true"), empty };
    // Unlike spawn, a process object does not inherit the environment unless the page asks for it.
    if (name == "createProcessObject")
        return { QStringLiteral("false") };
    if (name == "start")
        return { QStringLiteral("[]") };
    return {};
}

// The page's table of an object's methods: name to [argument count,
// [defaults of the trailing arguments], modal], and its signal names.
void methodTable(const QMetaObject &meta, QStringList &methods, QStringList &signalNames)
{
    // Starting at methodOffset leaves out what QObject itself declares, so that a page is not
    // offered deleteLater, for example.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QByteArray name = method.name();
        // The names are skipped in both tables; the shim still reaches callFinished through the
        // channel object, where laterCalls connects to it.
        if (name == "openMessageBox" || name == "messageBoxAnswered" || name == "callFinished")
            continue; // the shim's own ways to the boxes and to later results
        // Signals give just their names. Of the rest, public invokable methods pass and slots do
        // not, because Qt reports those as a type of their own.
        if (method.methodType() == QMetaMethod::Signal) {
            signalNames << QStringLiteral("\"%1\"").arg(QString::fromLatin1(name));
        } else if (method.methodType() == QMetaMethod::Method
                   && method.access() == QMetaMethod::Public) {
            // A method ending in Async answers later: the page sees it
            // under the name without the ending, as one promise.
            const bool later = name.endsWith("Async");
            // Five is the length of "Async": spawnAsync becomes spawn, and laterCalls puts the
            // ending back when it makes the call.
            const QByteArray pageName = later ? name.chopped(5) : name;
            // For spawn the entry starts "spawn":[7,[-1,{},true,""], and ends with true, the
            // fourth element, which tells the shim that the result comes by callFinished. Each
            // arg() fills the lowest marker left, so a default must not contain a percent sign
            // followed by a digit. C++ default arguments would make Qt list a method once per
            // length, and the last, shortest entry would win in the script's object.
            methods << QStringLiteral("\"%1\":[%2,[%3],%4,%5]")
                               .arg(QString::fromLatin1(pageName))
                               .arg(method.parameterCount())
                               .arg(defaultsOf(pageName).join(QLatin1Char(',')))
                               .arg(JavaScriptZorvanObject::isModalMethod(name)
                                            ? QStringLiteral("true")
                                            : QStringLiteral("false"))
                               .arg(later ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
}

QString webChannelClient()
{
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // An empty result tells buildScript that there is no client, and then no bridge is made at
    // all.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString buildScript()
{
    const QString client = webChannelClient();
    if (client.isEmpty())
        return QString();

    QStringList methods;
    QStringList signalNames;
    methodTable(JavaScriptZorvanObject::staticMetaObject, methods, signalNames);
    QStringList processMethods;
    QStringList processSignals;
    // Process objects appear while the page runs, but their table is fixed here; wrapProcess reads
    // it for each one.
    methodTable(JavaScriptProcessObject::staticMetaObject, processMethods, processSignals);

    // The order matters: the shim uses QWebChannel and walks the tables as soon as it runs, so
    // both must stand before it.
    QString script = client;
    script += QStringLiteral("\nvar methods = {") + methods.join(QLatin1Char(','))
            + QStringLiteral("};\nvar signalNames = [") + signalNames.join(QLatin1Char(','))
            + QStringLiteral("];\nvar processMethods = {") + processMethods.join(QLatin1Char(','))
            + QStringLiteral("};\nvar processSignals = [") + processSignals.join(QLatin1Char(','))
            + QStringLiteral("];\n");
    // A page call completes its arguments, waits for modalDone and then boxReady, and goes to
    // invoke, which picks the route: process object, later result, plain call or message box. A
    // modal call replaces modalDone with its own result, and the catch there keeps a failed one
    // from blocking those after it. If the transport has not come after 500 tries 10 ms apart,
    // ready gives null and calls reject. A closing parenthesis directly followed by a double quote
    // would end this raw string, so the script must not contain that pair.
    script += QStringLiteral(R"(// The channel's transport may come a moment after this script (after a
// page of another site): window.zorvan is there at once, and its calls wait
// for the transport, five seconds at most.
var ready = new Promise(function (resolve) {
    var tries = 0;
    (function connect() {
        if (typeof qt !== 'undefined' && qt.webChannelTransport) {
            new QWebChannel(qt.webChannelTransport, function (channel) {
                resolve(channel.objects.zorvan);
            });
        } else if (++tries <= 500) {
            setTimeout(connect, 10);
        } else {
            resolve(null);
        }
    })();
});
// The message boxes hold back only this page: the object shows them without
// a modal loop and tells their answers by ticket.
var boxLevels = { showWarningMessageBox: WARNING_LEVEL, showErrorMessageBox: ERROR_LEVEL };
var answers = {};
var callLater = null;
var boxReady = ready.then(function (object) {
    if (object) {
        callLater = laterCalls(object);
        object.messageBoxAnswered.connect(function (ticket, pressed) {
            var resolve = answers[ticket];
            delete answers[ticket];
            if (resolve)
                resolve(pressed);
        });
    }
    return object;
});
// Calls answered later: the object gives a call number at once and the
// result by callFinished, which may come first when the work ends at once.
function laterCalls(object) {
    var waiting = {}, early = {};
    object.callFinished.connect(function (call, result) {
        var resolve = waiting[call];
        delete waiting[call];
        if (resolve)
            resolve(result);
        else
            early[call] = result;
    });
    return function (name, args, resolve) {
        object[name + 'Async'].apply(object, args.concat([function (call) {
            if (call in early) {
                var result = early[call];
                delete early[call];
                resolve(result);
            } else {
                waiting[call] = resolve;
            }
        }]));
    };
}
// Fills the defaults of the trailing arguments a call left out.
function completed(given, count, defaults) {
    var args = Array.prototype.slice.call(given, 0, count);
    for (var i = args.length; i < count; ++i) {
        var d = i - (count - defaults.length);
        args.push(d >= 0 ? defaults[d] : undefined);
    }
    return args;
}
// A process object as the page sees it: methods that return promises and
// signals to connect to, like zorvan's.
function wrapProcess(object) {
    var wrapped = {};
    var later = laterCalls(object);
    Object.keys(processMethods).forEach(function (name) {
        var count = processMethods[name][0], defaults = processMethods[name][1];
        var async = processMethods[name][3];
        wrapped[name] = function () {
            var args = completed(arguments, count, defaults);
            return new Promise(function (resolve) {
                if (async)
                    later(name, args, resolve);
                else
                    object[name].apply(object, args.concat([resolve]));
            });
        };
    });
    processSignals.forEach(function (name) {
        wrapped[name] = Object.freeze({
            connect: function (callback) { object[name].connect(callback); },
            disconnect: function (callback) { object[name].disconnect(callback); }
        });
    });
    return Object.freeze(wrapped);
}
function invoke(object, name, args, resolve) {
    if (name === 'createProcessObject') {
        object.createProcessObject(args[0], args[1], function (process) {
            if (!process) {
                resolve(null);
                return;
            }
            var wrapped = wrapProcess(process);
            // A name the window keeps for itself (zorvan, location) is left
            // alone; the promise still gives the object.
            try {
                if (args[0] !== 'zorvan' && args[0] !== 'zorvanReady')
                    window[args[0]] = wrapped;
            } catch (e) {
            }
            resolve(wrapped);
        });
        return;
    }
    if (methods[name][3]) {
        callLater(name, args, resolve);
        return;
    }
    if (!boxLevels[name]) {
        object[name].apply(object, args.concat([resolve]));
        return;
    }
    object.openMessageBox(boxLevels[name], args[0], args[1], function (ticket) {
        if (ticket)
            answers[ticket] = resolve;
        else
            resolve(false);
    });
}
// Calls wait for the last modal call still running, so that nothing reaches
// the object while its message box or solution load holds the user.
var modalDone = Promise.resolve();
var api = {};
Object.keys(methods).forEach(function (name) {
    var count = methods[name][0], defaults = methods[name][1], modal = methods[name][2];
    api[name] = function () {
        var args = completed(arguments, count, defaults);
        var result = modalDone.then(function () { return boxReady; }).then(function (object) {
            if (!object)
                throw new Error('zorvan is not available on this page');
            return new Promise(function (resolve) {
                invoke(object, name, args, resolve);
            });
        });
        if (modal)
            modalDone = result.catch(function () {});
        return result;
    };
});
signalNames.forEach(function (name) {
    api[name] = Object.freeze({
        connect: function (callback) {
            ready.then(function (object) { if (object) object[name].connect(callback); });
        },
        disconnect: function (callback) {
            ready.then(function (object) { if (object) object[name].disconnect(callback); });
        }
    });
});
Object.defineProperty(window, 'zorvan', { value: Object.freeze(api) });
Object.defineProperty(window, 'zorvanReady', {
    value: ready.then(function (object) {
        if (!object)
            throw new Error('zorvan is not available on this page');
        return window.zorvan;
    })
});
)");
    // Replaces each occurrence in the whole text, client included, so the two marker words must
    // not be used for anything else. The levels must not be 0, because invoke takes a zero level
    // for a method that is not a message box.
    script.replace(QLatin1String("WARNING_LEVEL"), QString::number(ZorvanMessageBox::Warning));
    script.replace(QLatin1String("ERROR_LEVEL"), QString::number(ZorvanMessageBox::Error));
    return script;
}

// A script array of the folders (JSON is a script literal: any character of
// a file name is escaped as it must be).
QString scriptArray(const QStringList &folders)
{
    // An empty list becomes [], for which the guard's some() is false: no inside folders means
    // that no file page is own.
    return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromStringList(folders)).toJson(QJsonDocument::Compact));
}

} // namespace

QString pageBridgeScript()
{
    // Built at the first call and kept, even when empty, so a client that could not be read is not
    // tried again.
    static const QString body = buildScript();
    if (body.isEmpty())
        return QString();
    // The profile keeps this script for every document, so the script itself
    // applies the own-page rule; the IDE still registers the object only for
    // documents it takes for its own.
    const OwnPageFolders folders = ownPageFolders();
    // The added slash makes /a/docs cover /a/docs/x.html but not /a/docs-old/x.html, and an
    // outside folder overrules an inside one. The path is decoded because location.pathname is
    // percent-encoded while the folders are plain; a malformed one ends the script. The three
    // values go in through a single arg() call, so a folder name containing %1 is not itself
    // filled in.
    QString script = QStringLiteral(
            "(function () {\n"
            "'use strict';\n"
            "if (window.top !== window || window.zorvan !== undefined) return;\n"
            "var inside = function (path, folder) {\n"
            "    return path === folder || path.indexOf(folder + '/') === 0;\n"
            "};\n"
            "var own = location.protocol === '%1:';\n"
            "if (!own && location.protocol === 'file:' && location.host === '') {\n"
            "    var path;\n"
            "    try { path = decodeURIComponent(location.pathname); } catch (e) { return; }\n"
            "    own = %2.some(function (f) { return inside(path, f); })\n"
            "          && !%3.some(function (f) { return inside(path, f); });\n"
            "}\n"
            "if (!own) return;\n")
                             .arg(QLatin1String(InternalScheme), scriptArray(folders.inside),
                                  scriptArray(folders.outside));
    // Appended after arg() has run, so percent signs in the body stay as they are.
    script += body;
    script += QStringLiteral("})();\n");
    return script;
}

// Brings the profile's script in line with the current folders. It may be called repeatedly;
// documents already loaded keep the script they started with.
void updatePageBridge(QWebEngineProfile *profile)
{
    if (!profile)
        return;
    const QString source = pageBridgeScript();
    QWebEngineScriptCollection *scripts = profile->scripts();
    const QList<QWebEngineScript> present = scripts->find(pagebridgeScriptName);
    // Comparing the source catches changed folders, and a single identical copy is left in place.
    if (present.size() == 1 && present.first().sourceCode() == source)
        return;
    // The old copies must go before the insert: if two ran, the second would stop at the guard's
    // window.zorvan test, and the stale one could win.
    for (const QWebEngineScript &script : present)
        scripts->remove(script);
    // Checked after the removal, so that without a script the profile is left with no bridge
    // rather than an outdated one.
    if (source.isEmpty())
        return;
    QWebEngineScript script;
    script.setName(pagebridgeScriptName);
    script.setSourceCode(source);
    // At document creation, window.zorvan exists before the page's own scripts run.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // In an isolated world the page's scripts would not see the window properties defined here.
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts->insert(script);
}
