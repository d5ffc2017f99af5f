import QtQuick 2.10
import QtQuick.Controls 2.15

// A button filled with one of the style's button colours: darker while
// pressed, faded while disabled.
Button {
    id: control

    property color color

    background: Rectangle {
        implicitWidth: 100
        implicitHeight: 40
        color: control.down ? Qt.darker(control.color, 1.2) : control.color
        opacity: control.enabled ? 1 : 0.4
    }
}
