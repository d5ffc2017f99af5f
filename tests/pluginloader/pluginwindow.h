#pragma once

#include "pluginhost.h"
#include "pluginloader.h"
#include "standinmessagegenerator.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The plugins of the test's folder added to a host in a window of the main
// window's size, as the program shows them; torn down as at exit.
class PluginWindow
{
public:
    PluginWindow()
        : m_host(std::make_unique<PluginHost>())
        , m_window(std::make_unique<QQuickWindow>())
    {
        m_window->resize(1340, 850);
        if (!m_host->isValid())
            return;
        m_root = qobject_cast<QQuickItem *>(m_host->stackLayout()->parent());
        if (!m_root)
            return;
        m_root->setParentItem(m_window->contentItem());
        PluginLoader loader;
        loader.addPlugins(m_host->tabBar(), m_host->stackLayout(), &m_msgGen);
    }
    ~PluginWindow() { tearDown(); }
    PluginWindow(const PluginWindow &) = delete;
    PluginWindow &operator=(const PluginWindow &) = delete;

    // Null when the host could not be built.
    QQuickItem *root() const { return m_root; }
    PluginHost &host() { return *m_host; }

    // Whether the window came up showing the tab's page.
    bool show(int tab)
    {
        m_host->tabBar()->setProperty("currentIndex", tab);
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    // As the program at exit: the window closes, then the engine goes with every page.
    void tearDown()
    {
        if (!m_host)
            return;
        m_window->close();
        if (m_root)
            m_root->setParentItem(nullptr);
        m_root = nullptr;
        m_host.reset();
        m_window.reset();
    }

private:
    StandInMessageGenerator m_msgGen;
    std::unique_ptr<PluginHost> m_host;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_root = nullptr;
};
