import QtQuick 2.10
import QtTest 1.2
import design 1.0

TestCase {
    name: "Design"

    function test_sizesAreReadOnly_data() {
        var rows = []
        var top = ["smallMargin", "mediumMargin", "bigMargin", "fontSize"]
        for (var i = 0; i < top.length; ++i)
            rows.push({ tag: top[i], owner: Design, member: top[i] })
        var groups = ["informationBox", "connectionBox", "videoMessageBox", "monitoringMessageBox",
                      "controlMessageBox", "freeTextBox", "messagesBox", "dynamicGui",
                      "panelEditTab", "udpVideoTab"]
        var sizes = ["width", "height", "borderSize", "textAreaBorderSize", "textEditBorderSize"]
        for (var g = 0; g < groups.length; ++g) {
            for (var s = 0; s < sizes.length; ++s) {
                if (Design[groups[g]][sizes[s]] !== undefined)
                    rows.push({ tag: groups[g] + "." + sizes[s], owner: Design[groups[g]], member: sizes[s] })
            }
        }
        return rows
    }

    // A box that wrote a size would change it for every other box.
    function test_sizesAreReadOnly(data) {
        var before = data.owner[data.member]
        try {
            data.owner[data.member] = before + 99
        } catch (e) {
        }
        compare(data.owner[data.member], before)
    }
}
