#pragma once

#include <QObject>

// Finds the plugins beside the executable and gives each one a tab and a page
// in the main window, wired to the message generator in both directions.
// Lives in the GUI thread; it keeps no state between calls.
class PluginLoader : public QObject
{
    Q_OBJECT

public:
    explicit PluginLoader(QObject *parent = nullptr);

    // Scans the plugins folder once; the main window calls it when complete.
    Q_INVOKABLE void addPlugins(QObject *tabBar, QObject *stackLayout, QObject *msgGen);
};
