import QtQuick 2.10
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.3

// The main window's tab bar and stack layout, with their two addEntry functions.
Item {
    width: 1340
    height: 850

    function tabTitles() {
        var titles = []
        for (var i = 0; i < bar.count; ++i)
            titles.push(bar.itemAt(i).text)
        return titles
    }

    function pageNames() {
        var names = []
        for (var i = 0; i < layout.children.length; ++i) {
            var page = layout.children[i]
            names.push(page.pluginName === undefined ? "" : page.pluginName)
        }
        return names
    }

    function controllerAt(index) {
        return layout.children[index].controller
    }

    Component {
        id: newTabButton
        TabButton {
            width: 150
        }
    }

    TabBar {
        id: bar
        objectName: "bar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right

        function addEntry(name) {
            newTabButton.createObject(bar, { text: name })
        }

        TabButton { text: "Marvolen API"; width: 150 }
        TabButton { text: "Dynamic GUI"; width: 150 }
        TabButton { text: "UDP Video"; width: 150 }
    }

    StackLayout {
        id: layout
        objectName: "layout"
        anchors.top: bar.bottom
        anchors.left: parent.left
        currentIndex: bar.currentIndex

        function addEntry(entry, controller) {
            entry.createObject(layout, { controller: controller })
        }

        Item {}
        Item {}
        Item {}
    }
}
