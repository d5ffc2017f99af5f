#include "pluginloader.h"

#include "dynamiclibrary.h"
#include "registeredresources.h"
#include "resourcefilecheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLibrary>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <exception>
#include <memory>

namespace {

using GetPluginName = const char *(*)();
using GetRequiredApiVersion = std::int32_t (*)();
using GetPluginController = QObject *(*)();

// Scoped so that the plugin folder leaves the library search folders on every
// way out of loading one plugin.
class LibrarySearchFolder
{
public:
    explicit LibrarySearchFolder(const QString &folder)
        : m_cookie(platform::addDllDirectory(QDir::toNativeSeparators(folder).toStdU16String()))
    {
        platform::setDefaultDllDirectories(platform::LoadLibrarySearchDefaultDirs);
    }
    ~LibrarySearchFolder()
    {
        if (m_cookie)
            platform::removeDllDirectory(m_cookie);
    }
    LibrarySearchFolder(const LibrarySearchFolder &) = delete;
    LibrarySearchFolder &operator=(const LibrarySearchFolder &) = delete;

private:
    platform::DllDirectoryCookie m_cookie;
};

struct EntryPoints
{
    GetPluginName pluginName = nullptr;
    GetRequiredApiVersion requiredApiVersion = nullptr;
    GetPluginController pluginController = nullptr;
};

// Returns the name of the first entry point the library lacks, or null.
const char *resolveEntryPoints(QLibrary &library, EntryPoints &entryPoints)
{
    entryPoints.pluginName = reinterpret_cast<GetPluginName>(library.resolve("getPluginName"));
    if (!entryPoints.pluginName)
        return "getPluginName";
    entryPoints.requiredApiVersion =
        reinterpret_cast<GetRequiredApiVersion>(library.resolve("getRequiredApiVersion"));
    if (!entryPoints.requiredApiVersion)
        return "getRequiredApiVersion";
    entryPoints.pluginController =
        reinterpret_cast<GetPluginController>(library.resolve("getPluginController"));
    if (!entryPoints.pluginController)
        return "getPluginController";
    return nullptr;
}

// The entry points are the plugin's code, called across a C boundary: one that throws
// costs its plugin, not the program. Returns whether `call` returned.
template <typename Call>
bool entryPointReturns(const QString &folder, const char *entryPoint, Call &&call)
{
    try {
        call();
        return true;
    } catch (const std::exception &exception) {
        qWarning() << folder << " entry point " << entryPoint << " threw: "
                   << QString::fromUtf8(exception.what()) << " - ignoring plugin";
    } catch (...) {
        qWarning() << folder << " entry point " << entryPoint << " threw - ignoring plugin";
    }
    return false;
}

void loadPlugin(const QString &folder, int apiVersion, QObject *tabBar, QObject *stackLayout,
                QObject *msgGen)
{
    const LibrarySearchFolder searchFolder(folder);

    // Never unloaded: the plugin's code stays in use by its controller and page.
    QLibrary library(folder + QStringLiteral("/lib"));
    if (!library.load()) {
        qWarning() << folder << " library cannot be loaded: " << library.errorString()
                   << " - ignoring plugin";
        return;
    }
    EntryPoints entryPoints;
    if (const char *missing = resolveEntryPoints(library, entryPoints)) {
        qWarning() << folder << " library lacks the entry point " << missing
                   << " - ignoring plugin";
        return;
    }

    // Checked before Qt sees it: Qt registers a damaged tree and crashes on a later lookup,
    // or allocates a false size claim. The bytes checked are the bytes registered.
    QByteArray resources;
    const QString damage = readResourceFile(folder + QStringLiteral("/resources.rcc"), resources);
    if (!damage.isEmpty()) {
        qWarning() << folder << " resources.rcc is damaged: " << damage << " - ignoring plugin";
        return;
    }
    if (!RegisteredResources::registerForRun(resources)) {
        qWarning() << folder << " resources.rcc cannot be registered - ignoring plugin";
        return;
    }

    QString name;
    std::int32_t requiredVersion = 0;
    if (!entryPointReturns(folder, "getPluginName",
                           [&] { name = QString::fromUtf8(entryPoints.pluginName()); })
        || !entryPointReturns(folder, "getRequiredApiVersion",
                              [&] { requiredVersion = entryPoints.requiredApiVersion(); }))
        return;
    // A plugin without a name is known by its folder.
    const QString label = name.isEmpty() ? folder : name;
    if (apiVersion < requiredVersion) {
        qWarning() << label << " required api version: " << requiredVersion
                   << " but simulator has: " << apiVersion << " - ignoring plugin";
        return;
    }

    QQmlEngine *engine = qmlEngine(stackLayout);
    if (!engine) {
        qWarning() << label << " stack layout belongs to no QML engine - ignoring plugin";
        return;
    }
    const QUrl url(QStringLiteral("qrc:/plugins/") + name + QStringLiteral("/TabEntry.qml"),
                   QUrl::TolerantMode);
    auto component = std::make_unique<QQmlComponent>(engine, url, stackLayout);
    // Without a page the tab would show another plugin's page, so neither is added.
    if (!component->isReady()) {
        qWarning() << label << " tab cannot be created: " << component->errorString().trimmed()
                   << " - ignoring plugin";
        return;
    }

    QObject *controller = nullptr;
    if (!entryPointReturns(folder, "getPluginController",
                           [&] { controller = entryPoints.pluginController(); }))
        return;
    QQmlEngine::setObjectOwnership(component.get(), QQmlEngine::JavaScriptOwnership);
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::JavaScriptOwnership);
    QQmlComponent *page = component.release();

    QMetaObject::invokeMethod(stackLayout, "addEntry", Qt::AutoConnection,
                              Q_ARG(QVariant, QVariant::fromValue(page)),
                              Q_ARG(QVariant, QVariant::fromValue(controller)));
    QMetaObject::invokeMethod(tabBar, "addEntry", Qt::AutoConnection, Q_ARG(QVariant, name));

    QObject::connect(msgGen, SIGNAL(rawMsgReceived(QString)), controller,
                     SLOT(handleMessage(QString)));
    QObject::connect(controller, SIGNAL(sendMessageSignal(QString)), msgGen,
                     SLOT(sendMessage(QString)));
}

} // namespace

PluginLoader::PluginLoader(QObject *parent)
    : QObject(parent)
{
}

void PluginLoader::addPlugins(QObject *tabBar, QObject *stackLayout, QObject *msgGen)
{
    if (!tabBar || !stackLayout || !msgGen) {
        qWarning() << "addPlugins needs a tab bar, a stack layout and a message generator";
        return;
    }

    const QString pluginsFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/plugins");
    const int apiVersion = msgGen->property("ApiVersion").toInt();

    QDir dir(pluginsFolder);
    if (!dir.exists())
        return;
    // "." and ".." would make the plugins folder or the executable's folder a plugin.
    dir.setFilter(dir.filter() | QDir::NoDotAndDotDot);
    QDirIterator entries(dir);
    while (entries.hasNext()) {
        entries.next();
        const QString folder = pluginsFolder + QLatin1Char('/') + entries.fileName();
        if (!QFile::exists(folder + QStringLiteral("/resources.rcc")))
            continue;
        loadPlugin(folder, apiVersion, tabBar, stackLayout, msgGen);
    }
}
