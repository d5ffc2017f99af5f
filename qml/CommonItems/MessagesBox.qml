import QtQuick 2.10
import QtQuick.Controls 2.15
import design 1.0

Rectangle {
    id: root

    // Logging only queues the line; the text area catches up at most once per
    // frame, so a burst of traffic (and the answers to it) never waits for the
    // text layout.
    function logNewMessage(message) {
        queue.lines.push(String(message))
        if (!flushTimer.running) {
            flushTimer.interval = flushTimer.frameInterval
            flushTimer.lastTick = Date.now()
            flushTimer.start()
        }
    }

    function flush() {
        if (queue.lines.length === 0)
            return
        var batch = queue.lines
        queue.lines = []
        // Newest line on top, each line followed by a line feed.
        textArea.insert(0, batch.reverse().join("\n") + "\n")
        scrollView.ScrollBar.vertical.position = 0
    }

    color: "white"
    border.color: Design.messagesBox.borderColor
    border.width: Design.messagesBox.borderSize
    anchors.margins: Design.bigMargin

    QtObject {
        id: queue
        // Lines logged since the last flush, oldest first.
        property var lines: []
    }

    // Qt Quick's text area renders its whole text again after every change,
    // which takes longer the longer the log is. While lines keep coming, the
    // timer measures how long the event loop was held up since its last tick
    // (mostly that rendering) and waits a multiple of it before the next
    // batch, so the answers to the host keep most of the time.
    Timer {
        id: flushTimer

        readonly property int frameInterval: 16
        property double lastTick: 0

        repeat: true
        onTriggered: {
            var now = Date.now()
            var heldUp = Math.max(0, now - lastTick - interval)
            lastTick = now
            if (queue.lines.length === 0) {
                stop()
                return
            }
            root.flush()
            interval = Math.max(frameInterval, 3 * heldUp)
        }
    }

    Label {
        id: title
        anchors.top: parent.top
        anchors.topMargin: Design.smallMargin
        anchors.left: parent.left
        anchors.leftMargin: Design.smallMargin
        text: "Messages received:"
        font.bold: true
        font.pointSize: Design.fontSize
    }

    ScrollView {
        id: scrollView
        anchors.top: title.bottom
        anchors.topMargin: Design.smallMargin
        anchors.left: parent.left
        anchors.leftMargin: Design.smallMargin
        anchors.right: parent.right
        anchors.rightMargin: Design.smallMargin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Design.smallMargin
        clip: true
        ScrollBar.vertical.policy: ScrollBar.AlwaysOn

        TextArea {
            id: textArea
            objectName: "messagesTextArea"
            // Shown exactly as received: a line that looks like markup stays text.
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            selectByMouse: true
        }
    }
}
