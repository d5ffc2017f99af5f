#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>

#include <memory>

// A tab bar and a stack layout like the main window's, created in a QML engine
// of their own, for the loader to add plugins to.
class PluginHost
{
public:
    PluginHost();
    ~PluginHost();

    bool isValid() const { return m_root != nullptr; }
    QObject *tabBar() const;
    QObject *stackLayout() const;
    QQmlEngine *engine() { return &m_engine; }

    QStringList tabTitles() const;
    // Each page's plugin name; the built-in pages give an empty one.
    QStringList pageNames() const;
    QObject *controllerAt(int index) const;

private:
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_root;
};
