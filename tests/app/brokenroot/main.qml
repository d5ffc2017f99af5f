import QtQuick 2.10
import QtQuick.Window 2.10
import design 1.0

// A root document that compiles but holds an element that does not exist.
Window {
    visible: true
    color: Design.backgroundColor
    ElementThatDoesNotExist {}
}
