import QtQuick 2.10
import QtQuick.Window 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3
import CommonItems 1.0
import design 1.0
import io.qt.PluginLoader 1.0

// The main window's imports and size, with nothing in it.
Window {
    visible: true
    width: 1340
    height: 850
    title: "Bare window"
}
