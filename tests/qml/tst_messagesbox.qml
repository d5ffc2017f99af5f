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

        function clipboard() {
            var reader = createTemporaryObject(clipboardComponent, scene)
            reader.clear()
            return reader
        }

        // Logs the lines (oldest first) and waits until the view shows them all.
        function logged(box, lines) {
            var view = viewOf(box)
            var before = view.count
            for (var i = 0; i < lines.length; ++i)
                box.logNewMessage(lines[i])
            tryVerify(function () { return view.count >= before + lines.length })
            return view
        }

        function keysOf(box) {
            var keys = findChild(box, "messagesKeys")
            verify(keys)
            return keys
        }

        // The selection each of the first rows draws, once drawn.
        function compareDrawn(view, expected) {
            var drawn = []
            tryVerify(function () {
                drawn = []
                for (var row = 0; row < expected.length; ++row) {
                    var item = view.itemAtIndex(row)
                    drawn.push(item === null ? null : item.selectedText)
                }
                return JSON.stringify(drawn) === JSON.stringify(expected)
            }, 5000, JSON.stringify(drawn))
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
            // The wheel scrolls the view under the log's selecting mouse area.
            mouseWheel(view, view.width / 2, view.height / 2, 0, -360)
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
            verify(keysOf(box).activeFocus)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_X)
            compare(top.text, "line 499x")

            view.positionViewAtEnd()
            tryCompare(view, "atYEnd", true)
            tryVerify(function () { return view.itemAtIndex(0) === null })
            keyClick(Qt.Key_Y)
            view.positionViewAtBeginning()
            compare(shownRow(view, 0).text, "line 499xy")
            compare(box.wholeText().substring(0, 20), "line 499xy\nline 498\n")
        }

        // Keys go into the clicked line while new lines arrive on top of it.
        function test_typingStaysInItsLineWhileLinesArrive() {
            var box = createBox()
            var view = logged(box, ["A", "B"])
            var clicked = shownRow(view, 0)
            mouseClick(clicked, clicked.width - 10, clicked.height / 2)
            tryCompare(clicked, "cursorVisible", true)
            compare(clicked.cursorPosition, 1)
            keyClick(Qt.Key_Q)
            logged(box, ["new"])
            keyClick(Qt.Key_Z)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Backspace)
            compare(box.wholeText(), "new\nBz\nA\n")
            compare(shownRow(view, 1).text, "Bz")
            compare(shownRow(view, 0).text, "new")
        }

        // Characters of more than one UTF-16 unit, each between "a" and "b".
        function characters() {
            return [
                { tag: "surrogate pair", character: "\uD83D\uDE00" },
                { tag: "combining accent", character: "e\u0301" },
                { tag: "flag", character: "\uD83C\uDDE9\uD83C\uDDEA" }
            ]
        }

        // The cursor at the start of the log's only line, "a" + character + "b".
        function typedInto(character) {
            var box = createBox()
            var row = shownRow(logged(box, ["a" + character + "b"]), 0)
            mouseClick(row, 1, row.height / 2)
            keyClick(Qt.Key_Home)
            compare(box.cursorOffset, 0)
            return box
        }

        function test_arrowsStepOverWholeCharacters_data() { return characters() }

        function test_arrowsStepOverWholeCharacters(data) {
            var box = typedInto(data.character)
            var after = 1 + data.character.length
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(box.cursorOffset, after)
            keyClick(Qt.Key_Left)
            compare(box.cursorOffset, 1)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            compare(box.selectedText(), data.character)
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left, Qt.ShiftModifier)
            compare(box.selectedText(), data.character)
        }

        function test_deletionsTakeWholeCharacters_data() { return characters() }

        function test_deletionsTakeWholeCharacters(data) {
            var box = typedInto(data.character)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Delete)
            compare(box.wholeText(), "ab\n")
            keyClick(Qt.Key_V)
            compare(box.wholeText(), "avb\n")

            box = typedInto(data.character)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Backspace)
            compare(box.wholeText(), "ab\n")
            compare(box.cursorOffset, 1)
        }

        // Up and Down keep the column, but land at the start of a character
        // the column falls in.
        function test_upAndDownLandBetweenCharacters_data() { return characters() }

        function test_upAndDownLandBetweenCharacters(data) {
            var box = createBox()
            var view = logged(box, ["a" + data.character + "b", "0123"])
            var top = shownRow(view, 0)
            mouseClick(top, 1, top.height / 2)
            keyClick(Qt.Key_Home)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Down)
            compare(box.cursorSerial, 0)
            compare(box.cursorOffset, 1)
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            compare(box.selectedText(), data.character)
            keyClick(Qt.Key_Backspace)
            compare(box.wholeText(), "0123\nab\n")
        }

        // A drag from one line to another, down or up, selects as a text area
        // does: highlighted on every row it covers, copied in the order shown.
        function test_dragOverThreeLines_data() {
            return [
                { tag: "down", from: 1, to: 3 },
                { tag: "up", from: 3, to: 1 }
            ]
        }

        function test_dragOverThreeLines(data) {
            var box = createBox()
            var reader = clipboard()
            var view = logged(box, ["line 0", "line 1", "line 2", "line 3", "line 4"])
            var from = shownRow(view, data.from)
            var to = shownRow(view, data.to)
            // The start of the upper line to the end of the lower one.
            var fromX = data.from < data.to ? 1 : from.width - 10
            var toX = data.from < data.to ? to.width - 10 : 1
            mousePress(from, fromX, from.height / 2)
            mouseMove(to, toX, to.height / 2, -1, Qt.LeftButton)
            mouseRelease(to, toX, to.height / 2)
            compareDrawn(view, ["", "line 3", "line 2", "line 1", ""])
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), "line 3\nline 2\nline 1")

            // The selection stays on its text as new lines arrive on top.
            logged(box, ["line 5"])
            compareDrawn(view, ["", "", "line 3", "line 2", "line 1", ""])
            reader.clear()
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), "line 3\nline 2\nline 1")
        }

        // Double-click selects a word; Shift+click extends to another line.
        function test_wordAndShiftClick() {
            var box = createBox()
            var reader = clipboard()
            var view = logged(box, ["older line", "say hello world"])
            var top = shownRow(view, 0)
            var wordX = top.positionToRectangle(6).x
            mouseDoubleClickSequence(top, wordX, top.height / 2)
            tryCompare(top, "selectedText", "hello")
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), "hello")

            var lower = shownRow(view, 1)
            mouseClick(lower, lower.positionToRectangle(5).x + 1, lower.height / 2, Qt.LeftButton, Qt.ShiftModifier)
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), "hello world\nolder")

            // Typing while the selection spans lines is not applied.
            keyClick(Qt.Key_X)
            compare(box.wholeText(), "say hello world\nolder line\n")
            compare(box.selectedText(), "hello world\nolder")

            // Within one line, cut and paste work as in a text field.
            mouseDoubleClickSequence(top, wordX, top.height / 2)
            keyClick(Qt.Key_X, Qt.ControlModifier)
            compare(reader.text(), "hello")
            keyClick(Qt.Key_End)
            keyClick(Qt.Key_V, Qt.ControlModifier)
            compare(box.wholeText(), "say  worldhello\nolder line\n")
        }

        // A drag held below the view scrolls it, and selects across the pieces
        // of a line too long for one row.
        function test_dragAcrossPiecesOfALongLine() {
            var box = createBox()
            var reader = clipboard()
            var longLine = ""
            while (longLine.length < 25000)
                longLine += "0123456789"
            var view = logged(box, ["before", longLine, "after"])
            compare(view.count, 5)
            var first = shownRow(view, 1)
            verify(!findChild(first, "continuationMark").visible)
            mousePress(first, 1, 2)
            mouseMove(view, view.width / 2, view.height + 40, -1, Qt.LeftButton)
            var third = null
            // Back into the view as soon as the third piece shows, before the
            // view scrolls on.
            tryVerify(function () {
                third = view.itemAtIndex(3)
                if (third === null || third.y - view.contentY > view.height / 2)
                    return false
                mouseMove(third, third.width / 2, 2, -1, Qt.LeftButton)
                return true
            }, 20000)
            verify(findChild(third, "continuationMark").visible)
            mouseRelease(third, third.width / 2, 2)
            var end = box.cursorOffset
            verify(end > 20000 && end < 25000, end)
            tryCompare(shownRow(view, 2), "selectedText", longLine.substring(10000, 20000))
            tryCompare(third, "selectedText", longLine.substring(20000, end))
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), longLine.substring(0, end))
        }

        // A host that ends its lines with CR LF leaves the CR in the line; it is
        // copied but not drawn as an empty row.
        function test_crLfLineDrawnAsOneLine() {
            var box = createBox()
            var view = logged(box, ["lf", "cr lf\r"])
            var crLf = shownRow(view, 0)
            var lf = shownRow(view, 1)
            verify(lf.height > 0)
            compare(crLf.height, lf.height)
            compare(crLf.text, "cr lf")
            compare(box.wholeText(), "cr lf\r\nlf\n")
        }

        // A click below the last line focuses the log; Ctrl+A selects the lines
        // held then, Ctrl+C copies them; new lines do not arrive selected, and
        // the highlight goes with the focus.
        function test_selectAllAfterClickBelowLastLine() {
            var box = createBox()
            var reader = clipboard()
            var view = logged(box, ["A", "<i>B</i>"])
            mouseClick(view, view.width / 2, view.height - 5)
            verify(keysOf(box).activeFocus)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            compareDrawn(view, ["<i>B</i>", "A"])
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), "<i>B</i>\nA\n")

            logged(box, ["C"])
            compareDrawn(view, ["", "<i>B</i>", "A"])
            reader.clear()
            keyClick(Qt.Key_C, Qt.ControlModifier)
            compare(reader.text(), "<i>B</i>\nA\n")

            // A click elsewhere in the log ends it.
            var top = shownRow(view, 0)
            mouseClick(top, 1, top.height / 2)
            compareDrawn(view, ["", "", ""])

            keyClick(Qt.Key_A, Qt.ControlModifier)
            var elsewhere = createTemporaryObject(elsewhereComponent, scene)
            elsewhere.forceActiveFocus()
            tryCompare(box, "hasSelection", false)
            compareDrawn(view, ["", "", ""])
        }

        // Rows that come into view, new or reused, draw their part of the selection.
        function test_selectionDrawnOnRowsScrolledIntoView() {
            var box = createBox()
            var lines = []
            for (var i = 0; i < 300; ++i)
                lines.push("line " + i)
            var view = logged(box, lines)
            var top = shownRow(view, 0)
            mouseClick(top, 1, top.height / 2)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            view.positionViewAtEnd()
            tryVerify(function () { var row = view.itemAtIndex(299); return row !== null && row.selectedText === "line 0" })
            tryCompare(view.itemAtIndex(298), "selectedText", "line 1")
        }

        Component { id: elsewhereComponent; TextInput { y: 350; width: 100; height: 20 } }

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
            tryCompare(view, "count", 2 + Math.ceil(longLine.length / 10000))
            compare(shownRow(view, 0).text, "after")
            compare(shownRow(view, 1).text, longLine.substring(0, 10000))
            view.positionViewAtEnd()
            compare(shownRow(view, view.count - 1).text, "before")
            var last = shownRow(view, view.count - 2)
            compare(last.start, 500000)
            compare(last.text, "end")
        }
    }
}
