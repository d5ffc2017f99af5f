import QtQuick 2.10
import QtTest 1.2
import CommonItems 1.0
import ClientSimTest 1.0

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
        Component { id: clipboardComponent; Clipboard {} }

        function createBox() {
            var box = createTemporaryObject(boxComponent, scene)
            verify(box)
            return box
        }

        function viewOf(box) {
            var view = findChild(box, "messagesView")
            verify(view)
            return view
        }

        // The delegate drawn for a row, once the view has laid it out.
        function shownRow(view, row) {
            var item = null
            tryVerify(function () { item = view.itemAtIndex(row); return item !== null })
            return item
        }

        // Lines logged in one frame and over many frames keep every line and its order.
        function test_manyLinesKeepTheirOrder() {
            var box = createBox()
            var view = viewOf(box)
            var expected = ""
            for (var round = 0; round < 3; ++round) {
                for (var i = 0; i < 1000; ++i) {
                    var line = "line " + (round * 1000 + i)
                    box.logNewMessage(line)
                    expected = line + "\n" + expected
                }
                tryCompare(view, "count", (round + 1) * 1000)
            }
            compare(box.wholeText(), expected)
            compare(shownRow(view, 0).text, "line 2999")
            compare(shownRow(view, 1).text, "line 2998")
        }

        // Markup, control characters, non-ASCII and empty lines are kept and shown as received.
        function test_linesKeptVerbatim_data() {
            return [
                { tag: "markup", line: "<b>bold</b>" },
                { tag: "entities", line: "a &amp; b &lt;" },
                { tag: "blanks", line: "  padded  " },
                { tag: "empty", line: "" },
                { tag: "nul", line: "a\u0000b" },
                { tag: "non-ASCII", line: "Größe ✓ 表 😀" },
                { tag: "json", line: "[10:00:00][127.0.0.1:8095]: {\"payload\":{},\"header\":{}}" }
            ]
        }

        function test_linesKeptVerbatim(data) {
            var box = createBox()
            var view = viewOf(box)
            box.logNewMessage("first")
            box.logNewMessage(data.line)
            compare(box.wholeText(), data.line + "\nfirst\n")
            tryCompare(view, "count", 2)
            compare(shownRow(view, 0).text, data.line)
            compare(shownRow(view, 0).textFormat, TextEdit.PlainText)
            compare(shownRow(view, 1).text, "first")
        }

        // Each new line brings the view back to the top, where the newest line is.
        function test_newLineScrollsToTop() {
            var box = createBox()
            var view = viewOf(box)
            for (var i = 0; i < 200; ++i)
                box.logNewMessage("line " + i)
            tryCompare(view, "count", 200)
            view.positionViewAtEnd()
            tryCompare(view, "atYBeginning", false)
            box.logNewMessage("newest")
            tryCompare(view, "count", 201)
            tryCompare(view, "atYBeginning", true)
            compare(shownRow(view, 0).text, "newest")
        }

        // An edit goes into the log itself: it is still there when the line has
        // scrolled out of view (its delegate reused for other lines) and back.
        function test_editKeptAfterScrollingAway() {
            var box = createBox()
            var view = viewOf(box)
            for (var i = 0; i < 500; ++i)
                box.logNewMessage("line " + i)
            tryCompare(view, "count", 500)
            var top = shownRow(view, 0)
            mouseClick(top, 2, top.height / 2)
            verify(top.activeFocus)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            compare(top.text, "line 499x")

            view.positionViewAtEnd()
            tryCompare(view, "atYEnd", true)
            tryVerify(function () { return view.itemAtIndex(0) === null })
            view.positionViewAtBeginning()
            compare(shownRow(view, 0).text, "line 499x")
            compare(box.wholeText().substring(0, 19), "line 499x\nline 498\n")
        }

        // Ctrl+A and Ctrl+C copy the whole log as one text; without Ctrl+A,
        // Ctrl+C copies what the mouse selected within a line.
        function test_copy() {
            var box = createBox()
            var view = viewOf(box)
            var clipboard = createTemporaryObject(clipboardComponent, scene)
            clipboard.clear()
            box.logNewMessage("A")
            box.logNewMessage("<i>B</i>")
            tryCompare(view, "count", 2)
            var top = shownRow(view, 0)
            mouseDrag(top, 2, top.height / 2, top.width / 2, 0)
            verify(top.selectedText.length > 0)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(clipboard.text(), top.selectedText)

            keyClick(Qt.Key_A, Qt.ControlModifier)
            verify(box.wholeLogSelected)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(clipboard.text(), "<i>B</i>\nA\n")
        }

        // A very long line is kept whole and shown whole, in pieces that are each
        // laid out only when in view.
        function test_longLine() {
            var box = createBox()
            var view = viewOf(box)
            var piece = "0123456789abcdef"
            var longLine = ""
            while (longLine.length < 500000)
                longLine += piece
            longLine += "end"
            box.logNewMessage("before")
            box.logNewMessage(longLine)
            box.logNewMessage("after")
            compare(box.wholeText(), "after\n" + longLine + "\nbefore\n")
            tryVerify(function () { return view.count > 3 })
            compare(shownRow(view, 0).text, "after")
            verify(longLine.indexOf(shownRow(view, 1).text) === 0)
            view.positionViewAtEnd()
            compare(shownRow(view, view.count - 1).text, "before")
            var last = shownRow(view, view.count - 2).text
            compare(longLine.lastIndexOf(last), longLine.length - last.length)
        }
    }
}
