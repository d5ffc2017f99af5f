import QtQuick 2.10
import QtQuick.Controls 2.15
import design 1.0

// The bold title on the top edge of a box. While a page is torn down, the
// title loses its parent before its bindings stop; the anchors then let go
// instead of failing.
Label {
    anchors.top: parent ? parent.top : undefined
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    font.bold: true
    font.pointSize: Design.fontSize
}
