import QtQuick 2.10
import QtTest 1.2
import design 1.0

TestCase {
    id: testCase
    name: "UdpVideoTab"
    width: 700
    height: 300
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        Item {
            width: 700
            height: 300
            property alias tab: udpVideoTab
            UdpVideoTab { id: udpVideoTab }
        }
    }

    function createTab() {
        var page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        return page.tab
    }

    function test_faceFollowsTheController() {
        var tab = createTab()
        var controller = findChild(tab, "udpVideoController")
        verify(controller)
        if (controller.hasGstreamer()) {
            verify(findChild(tab, "foundGstreamerBox"))
            compare(findChild(tab, "noGstreamerText"), null)
        } else {
            compare(findChild(tab, "foundGstreamerBox"), null)
            compare(findChild(tab, "noGstreamerText").text, "This functionality is supported only on Windows OS")
        }
    }

    function checkRunning(tab, running) {
        compare(tab.isRunning, running)
        var stoppedControls = ["videoSourceComboBox", "ipTextField", "portTextField", "startButton"]
        for (var i = 0; i < stoppedControls.length; ++i)
            compare(findChild(tab, stoppedControls[i]).enabled, !running, stoppedControls[i])
        compare(findChild(tab, "stopButton").enabled, running)
    }

    function test_startAndStopSwitchTheControls() {
        var tab = createTab()
        if (!findChild(tab, "udpVideoController").hasGstreamer())
            skip("no GStreamer run time here")
        checkRunning(tab, false)
        // The discard port: nothing listens for the stream.
        findChild(tab, "portTextField").text = "9"
        mouseClick(findChild(tab, "startButton"))
        checkRunning(tab, true)
        mouseClick(findChild(tab, "stopButton"))
        checkRunning(tab, false)
        // Stopped, it starts again from the fields.
        mouseClick(findChild(tab, "startButton"))
        checkRunning(tab, true)
        mouseClick(findChild(tab, "stopButton"))
        checkRunning(tab, false)
    }

    function test_refusedStartLeavesTheTabStopped_data() {
        return [
            { tag: "not an ip", address: "not an ip", port: "9",
              warning: 'Refused stream address: "not an ip"' },
            { tag: "port above the range", address: "127.0.0.1", port: "70000",
              warning: 'Refused stream port: "70000"' },
            { tag: "pipeline syntax", address: "127.0.0.1 ! fakesink", port: "9",
              warning: 'Refused stream address: "127.0.0.1 ! fakesink"' }
        ]
    }

    function test_refusedStartLeavesTheTabStopped(data) {
        var tab = createTab()
        if (!findChild(tab, "udpVideoController").hasGstreamer())
            skip("no GStreamer run time here")
        findChild(tab, "ipTextField").text = data.address
        findChild(tab, "portTextField").text = data.port
        ignoreWarning(data.warning)
        mouseClick(findChild(tab, "startButton"))
        checkRunning(tab, false)
        // Corrected, the same Start streams.
        findChild(tab, "ipTextField").text = "127.0.0.1"
        findChild(tab, "portTextField").text = "9"
        mouseClick(findChild(tab, "startButton"))
        checkRunning(tab, true)
        mouseClick(findChild(tab, "stopButton"))
        checkRunning(tab, false)
    }
}
