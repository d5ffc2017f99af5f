import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import design 1.0
import io.qt.MessageLogModel 1.0

Rectangle {
    id: root

    // The selection and the cursor, as places in the log's text: a line's
    // serial (its place in arrival order) and an offset in it, so that lines
    // arriving on top leave them on the same text. No cursor while
    // cursorSerial is -1. Rows only draw their part of it.
    property int anchorSerial: -1
    property int anchorOffset: 0
    property int cursorSerial: -1
    property int cursorOffset: 0
    readonly property bool hasSelection: cursorSerial >= 0
                                         && (anchorSerial !== cursorSerial || anchorOffset !== cursorOffset)
    // After any of the four above changed.
    signal selectionMoved()
    // An offset past a line's end, which takes in its line feed.
    readonly property int afterLineFeed: 2147483647

    // Taken in with the next frame, on top of the log.
    function logNewMessage(message) {
        lines.append(message)
    }

    // Every line, newest first, each followed by a line feed: what Ctrl+C
    // copies after Ctrl+A.
    function wholeText() {
        return lines.text()
    }

    function selectedText() {
        return hasSelection ? lines.textBetween(anchorSerial, anchorOffset, cursorSerial, cursorOffset) : ""
    }

    function moveCursor(serial, offset, keepAnchor) {
        if (!keepAnchor || cursorSerial < 0) {
            anchorSerial = serial
            anchorOffset = offset
        }
        cursorSerial = serial
        cursorOffset = offset
        selectionMoved()
    }

    function selectAll() {
        if (lines.lineCount > 0) {
            moveCursor(lines.lineCount - 1, 0, false)
            moveCursor(0, afterLineFeed, true)
        }
    }

    function collapseSelection() {
        anchorSerial = cursorSerial
        anchorOffset = cursorOffset
        selectionMoved()
    }

    // What a row of the line `serial` from `start` with `length` characters
    // shows: [from, to] of the selection in it, the cursor last; [-1, -1] for
    // nothing; and whether the cursor is in it.
    function rangeIn(serial, start, length, ends) {
        if (cursorSerial < 0)
            return [-1, -1, false]
        var cursorOnTop = cursorSerial > anchorSerial || (cursorSerial === anchorSerial && cursorOffset < anchorOffset)
        var topSerial = cursorOnTop ? cursorSerial : anchorSerial
        var topOffset = cursorOnTop ? cursorOffset : anchorOffset
        var bottomSerial = cursorOnTop ? anchorSerial : cursorSerial
        var bottomOffset = cursorOnTop ? anchorOffset : cursorOffset
        var cursorHere = serial === cursorSerial && cursorOffset >= start
                && (cursorOffset < start + length || (ends && cursorOffset === start + length))
        var local = function (offset) { return Math.max(0, Math.min(offset - start, length)) }
        if (serial > topSerial || serial < bottomSerial)
            return [-1, -1, false]
        var from = serial === topSerial ? local(topOffset) : 0
        var to = serial === bottomSerial ? local(bottomOffset) : length
        if (cursorHere)
            return cursorOnTop ? [to, from, true] : [from, to, true]
        return from < to ? [from, to, false] : [-1, -1, false]
    }

    // The place under a point of the view; past the rows, the nearest end.
    function placeAt(x, y) {
        if (view.count === 0)
            return null
        var contentY = Math.max(0, Math.min(y, view.height - 1)) + view.contentY
        var row = view.itemAt(Math.max(0, Math.min(x, view.width - scrollBar.width - 1)), contentY)
        if (row === null) {
            var last = view.itemAtIndex(view.count - 1)
            if (last !== null && contentY >= last.y)
                return { serial: 0, offset: lines.shownLength(0) }
            return null
        }
        var position = row.positionAt(x - row.x, contentY - row.y)
        return { serial: row.serial, offset: row.start + position }
    }

    // Typing replaces the selection when it lies in one line; while it spans
    // lines, the key is not applied and the selection is kept.
    function replaceSelection(text) {
        if (anchorSerial !== cursorSerial)
            return
        var length = lines.shownLength(cursorSerial)
        var from = Math.min(anchorOffset, cursorOffset, length)
        var to = Math.min(Math.max(anchorOffset, cursorOffset), length)
        if (lines.replace(cursorSerial, from, to, text))
            moveCursor(cursorSerial, from + text.length, false)
    }

    // Steps and deletions go by whole characters: never into a surrogate pair
    // or between a letter and its combining accent.
    function deleteNext(forward) {
        var offset = Math.min(cursorOffset, lines.shownLength(cursorSerial))
        if (forward)
            moveCursor(cursorSerial, lines.graphemeAfter(cursorSerial, offset), true)
        else
            moveCursor(cursorSerial, lines.graphemeBefore(cursorSerial, offset), true)
        replaceSelection("")
    }

    function handleKey(event) {
        var shift = (event.modifiers & Qt.ShiftModifier) !== 0
        if (event.matches(StandardKey.SelectAll)) {
            selectAll()
        } else if (event.matches(StandardKey.Copy)) {
            if (hasSelection)
                lines.copyBetween(anchorSerial, anchorOffset, cursorSerial, cursorOffset)
        } else if (cursorSerial < 0) {
            return
        } else if (event.matches(StandardKey.Cut)) {
            if (hasSelection && anchorSerial === cursorSerial) {
                lines.copyBetween(anchorSerial, anchorOffset, cursorSerial, cursorOffset)
                replaceSelection("")
            }
        } else if (event.matches(StandardKey.Paste)) {
            replaceSelection(lines.clipboardText())
        } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
            if (hasSelection)
                replaceSelection("")
            else
                deleteNext(event.key === Qt.Key_Delete)
        } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            var offset = Math.min(cursorOffset, lines.shownLength(cursorSerial))
            if (event.key === Qt.Key_Left && offset > 0)
                moveCursor(cursorSerial, lines.graphemeBefore(cursorSerial, offset), shift)
            else if (event.key === Qt.Key_Left && cursorSerial + 1 < lines.lineCount)
                moveCursor(cursorSerial + 1, lines.shownLength(cursorSerial + 1), shift)
            else if (event.key === Qt.Key_Right && offset < lines.shownLength(cursorSerial))
                moveCursor(cursorSerial, lines.graphemeAfter(cursorSerial, offset), shift)
            else if (event.key === Qt.Key_Right && cursorSerial > 0)
                moveCursor(cursorSerial - 1, 0, shift)
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            var serial = cursorSerial + (event.key === Qt.Key_Up ? 1 : -1)
            // The same column, or the start of the character it falls in.
            if (serial >= 0 && serial < lines.lineCount) {
                var column = Math.min(cursorOffset, lines.shownLength(serial))
                moveCursor(serial, lines.graphemeBefore(serial, column + 1), shift)
            }
        } else if (event.key === Qt.Key_Home) {
            moveCursor(cursorSerial, 0, shift)
        } else if (event.key === Qt.Key_End) {
            moveCursor(cursorSerial, lines.shownLength(cursorSerial), shift)
        } else if (event.text.length > 0 && event.text.charCodeAt(0) >= 32 && event.text.charCodeAt(0) !== 127
                   && (event.modifiers & Qt.ControlModifier) === 0) {
            replaceSelection(event.text)
        } else {
            return
        }
        event.accepted = true
    }

    color: "white"
    border.color: Design.messagesBox.borderColor
    border.width: Design.messagesBox.borderSize
    anchors.margins: Design.bigMargin

    // Anchored to the box by id, not to `parent`: while the engine tears down
    // a plugin page, these bindings run once more with `parent` already gone.
    BoxTitle {
        id: title
        anchors.top: root.top
        anchors.topMargin: Design.smallMargin
        anchors.horizontalCenter: undefined
        anchors.left: root.left
        anchors.leftMargin: Design.smallMargin
        text: "Messages received:"
    }

    // Takes the log's keys; the rows never hold the focus, so keys reach the
    // line of the cursor wherever its row is, or whether it has one.
    Item {
        id: keys
        objectName: "messagesKeys"
        activeFocusOnTab: true
        Keys.onPressed: root.handleKey(event)
        // As in a text area, the selection goes with the focus, but not when
        // only the window loses it.
        onActiveFocusChanged: {
            if (!activeFocus)
                Qt.callLater(function () {
                    if (!keys.activeFocus && root.Window.active)
                        root.collapseSelection()
                })
        }
    }

    // Only the lines in view have a delegate; the text lives in the model.
    ListView {
        id: view
        objectName: "messagesView"
        anchors.top: title.bottom
        anchors.topMargin: Design.smallMargin
        anchors.left: root.left
        anchors.leftMargin: Design.smallMargin
        anchors.right: root.right
        anchors.rightMargin: Design.smallMargin
        anchors.bottom: root.bottom
        anchors.bottomMargin: Design.smallMargin
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: false
        currentIndex: -1

        model: MessageLogModel {
            id: lines
            onLinesAdded: view.positionViewAtBeginning()
        }

        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            policy: ScrollBar.AlwaysOn
        }

        // Selects as a text area does, across rows; held on the view itself
        // so that the wheel still scrolls it.
        MouseArea {
            id: pointer
            objectName: "messagesPointer"
            parent: view
            anchors.fill: parent
            anchors.rightMargin: scrollBar.width
            preventStealing: true
            cursorShape: Qt.IBeamCursor

            function extendTo(x, y) {
                var place = root.placeAt(x, y)
                if (place !== null)
                    root.moveCursor(place.serial, place.offset, true)
            }

            onPressed: {
                keys.forceActiveFocus()
                var place = root.placeAt(mouse.x, mouse.y)
                if (place !== null)
                    root.moveCursor(place.serial, place.offset, (mouse.modifiers & Qt.ShiftModifier) !== 0)
                else
                    root.collapseSelection()
            }
            onPositionChanged: extendTo(mouse.x, mouse.y)
            onDoubleClicked: {
                var place = root.placeAt(mouse.x, mouse.y)
                if (place === null)
                    return
                root.moveCursor(place.serial, lines.wordStart(place.serial, place.offset), false)
                root.moveCursor(place.serial, lines.wordEnd(place.serial, place.offset), true)
            }

            // While a drag is held beyond the top or bottom edge, the view
            // scrolls toward it, faster the farther the pointer is.
            Timer {
                interval: 30
                repeat: true
                running: pointer.pressed && (pointer.mouseY < 0 || pointer.mouseY >= pointer.height)
                onTriggered: {
                    var beyond = pointer.mouseY < 0 ? pointer.mouseY : pointer.mouseY - pointer.height + 1
                    var step = Math.max(-100, Math.min(100, beyond))
                    var bottom = Math.max(view.originY, view.originY + view.contentHeight - view.height)
                    view.contentY = Math.max(view.originY, Math.min(view.contentY + step, bottom))
                    pointer.extendTo(pointer.mouseX, pointer.mouseY)
                }
            }
        }

        delegate: TextEdit {
            id: row
            readonly property int serial: model.serial
            readonly property int start: model.start
            readonly property bool ends: model.ends
            property bool cursorHere: false

            // Called later, not from a change of the row: selecting lays a
            // long piece out, which can move the view and hand this delegate
            // another row in the middle of it.
            function showRange() {
                var range = root.rangeIn(serial, start, length, ends)
                cursorHere = range[2]
                // Rows the selection leaves as they are are not touched: a
                // change of a long piece's selection costs a layout pass.
                if (range[0] < 0) {
                    if (selectionStart !== selectionEnd)
                        deselect()
                } else if (cursorPosition !== range[1] || selectionStart !== Math.min(range[0], range[1])
                           || selectionEnd !== Math.max(range[0], range[1])) {
                    select(range[0], range[1])
                }
            }

            width: view.width - scrollBar.width
            leftPadding: 6
            rightPadding: 6
            text: model.shown
            // Shown exactly as received: a line that looks like markup stays text.
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            activeFocusOnPress: false
            cursorVisible: cursorHere && keys.activeFocus
            // The look of the controls' text fields.
            font: scrollBar.font
            color: scrollBar.palette.text
            selectionColor: scrollBar.palette.highlight
            selectedTextColor: scrollBar.palette.highlightedText

            Component.onCompleted: Qt.callLater(showRange)
            onTextChanged: Qt.callLater(showRange)
            onSerialChanged: Qt.callLater(showRange)
            onStartChanged: Qt.callLater(showRange)
            Connections {
                target: root
                function onSelectionMoved() { Qt.callLater(row.showRange) }
            }

            // A piece that goes on from the row above, not a line of its own.
            Rectangle {
                objectName: "continuationMark"
                visible: parent.start > 0
                x: 1
                width: 3
                height: parent.height
                color: scrollBar.palette.mid
            }
        }
    }
}
