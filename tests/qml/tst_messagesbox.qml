import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0

Item {
    id: scene
    width: 800
    height: 400

    TestCase {
        name: "MessagesBox"
        when: windowShown

        Component {
            id: boxComponent
            MessagesBox {
                width: 600
                height: 300
            }
        }

        function createBox() {
            var box = createTemporaryObject(boxComponent, scene)
            verify(box)
            return box
        }

        function test_newestLineOnTop() {
            var box = createBox()
            var area = findChild(box, "messagesTextArea")
            box.logNewMessage("A")
            tryCompare(area, "text", "A\n")
            box.logNewMessage("B")
            tryCompare(area, "text", "B\nA\n")
        }

        function test_linesLoggedInOneFrameKeepTheirOrder() {
            var box = createBox()
            var area = findChild(box, "messagesTextArea")
            box.logNewMessage("A")
            box.logNewMessage("B")
            box.logNewMessage("C")
            tryCompare(area, "text", "C\nB\nA\n")
        }

        // Bursts that the log takes in over several flushes lose or reorder nothing.
        function test_burstKeepsEveryLine() {
            var box = createBox()
            var area = findChild(box, "messagesTextArea")
            var expected = ""
            var next = 0
            for (var round = 0; round < 3; ++round) {
                for (var i = 0; i < 1000; ++i, ++next) {
                    box.logNewMessage("line " + next)
                    expected = "line " + next + "\n" + expected
                }
                // A sanitizer build on a loaded machine lays out slowly; the order is what counts.
                tryCompare(area, "length", expected.length, 30000)
            }
            compare(area.text, expected)
        }

        // Markup, blanks and empty lines are shown exactly as received.
        function test_linesShownVerbatim_data() {
            return [
                { tag: "markup", line: "<b>bold</b>" },
                { tag: "entities", line: "a &amp; b &lt;" },
                { tag: "blanks", line: "  padded  " },
                { tag: "empty", line: "" },
                { tag: "json", line: "[10:00:00][127.0.0.1:8095]: {\"payload\":{},\"header\":{}}" }
            ]
        }

        function test_linesShownVerbatim(data) {
            var box = createBox()
            var area = findChild(box, "messagesTextArea")
            box.logNewMessage("first")
            box.logNewMessage(data.line)
            tryCompare(area, "text", data.line + "\nfirst\n")
        }

        // The tester may edit the log; new lines go on top of the edited text.
        function test_newLinesGoAboveEditedText() {
            var box = createBox()
            var area = findChild(box, "messagesTextArea")
            box.logNewMessage("A")
            tryCompare(area, "text", "A\n")
            verify(!area.readOnly)
            area.insert(area.length, "note")
            box.logNewMessage("B")
            tryCompare(area, "text", "B\nA\nnote")
        }
    }
}
