/*
 * Builds PluginHost's tab bar and stack layout from PluginHost.qml and reads their state by
 * calling functions of that QML root.
 */
#include "pluginhost.h"
#include "startup.h"

#include <QQmlComponent>
#include <QVariant>
#include <QtDebug>

namespace {

// Calls a QML function that returns a QVariant, passing the argument only when it is valid; a
// failed call leaves the result invalid, so callers get an empty list or null.
QVariant call(QObject *root, const char *function, const QVariant &argument = {})
{
    QVariant result;
    if (argument.isValid())
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result),
                                  Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(root, function, Q_RETURN_ARG(QVariant, result));
    return result;
}

} // namespace

PluginHost::PluginHost()
{
    // Types and import paths must be in place before the component is loaded.
    Startup::registerQmlTypes();
    Startup::addImportPaths(m_engine);
    QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc:/PluginHost.qml")));
    m_root.reset(component.create());
    // On failure m_root stays null, isValid() reports it, and the component's errors are logged.
    if (!m_root)
        qWarning() << component.errorString();
}

PluginHost::~PluginHost()
{
    // Deletes the QML root while the engine that built it still exists.
    m_root.reset();
}

QObject *PluginHost::tabBar() const
{
    // Found by objectName in the QML tree.
    return m_root->findChild<QObject *>(QStringLiteral("bar"));
}

QObject *PluginHost::stackLayout() const
{
    return m_root->findChild<QObject *>(QStringLiteral("layout"));
}

QStringList PluginHost::tabTitles() const
{
    return call(m_root.get(), "tabTitles").toStringList();
}

QStringList PluginHost::pageNames() const
{
    return call(m_root.get(), "pageNames").toStringList();
}

QObject *PluginHost::controllerAt(int index) const
{
    return call(m_root.get(), "controllerAt", index).value<QObject *>();
}
