import QtQuick 2.10
import QtQuick.Controls 2.15
import design 1.0

// The bold title on the top edge of a box.
Label {
    anchors.top: parent.top
    anchors.horizontalCenter: parent.horizontalCenter
    font.bold: true
    font.pointSize: Design.fontSize
}
