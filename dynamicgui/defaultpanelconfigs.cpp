/*
 * Holds the three default panel configurations as JSON text: a left and a right panel of mixed
 * controls, and a bottom row of five buttons. Each function builds its text once, on its first
 * call, and returns that same string from then on. Every entry is an object with an "id", a "type"
 * and, for most, "properties"; no id appears in more than one panel.
 */
#include "defaultpanelconfigs.h"

namespace DefaultPanelConfigs {

QString left()
{
    // A function-local static is made once, on the first call, and its initialisation is
    // thread-safe since C++11; QStringLiteral builds the text at compile time, so no conversion
    // runs at that point.
    static const QString text = QStringLiteral(R"json([
    {
        "id": "joystick1",
        "type": "Joystick"
    },
    {
        "id": "button1",
        "type": "Button",
        "properties": {
            "text": "Button1 text"
        }
    },
    {
        "id": "text1",
        "type": "Text",
        "properties": {
            "text": "Left text"
        }
    },
    {
        "id": "label1",
        "type": "Label",
        "properties": {
            "text": "Label left text"
        }
    },
    {
        "id": "spinBox1",
        "type": "Spinbox",
        "properties": {
            "value": 5,
            "stepSize" : 10
        }
    },
    {
        "id": "levelIndicator1",
        "type": "LevelIndicator",
        "properties": {
            "chargeLevel": 25
        }
    },
    {
        "id": "switch1",
        "type": "Switch",
        "properties": {
            "status": true
        }
    },
    {
        "id": "meterCounter1",
        "type": "MeterCounter"
    },
    {
        "id": "slider1",
        "type": "Slider",
        "properties": {
            "value": 10,
            "from": 0,
            "to": 25,
            "step": 5
        }
    }
])json");
    // QString is implicitly shared, so each caller gets a cheap copy of this one text.
    return text;
}

QString right()
{
    // Unlike the left panel, the spin box and the level indicator here give their ranges, and the
    // level indicator also gives its thresholds and a suffix; its charge level of 1 lies below the
    // red/yellow threshold of 2.
    static const QString text = QStringLiteral(R"json([
    {
        "id": "joystick2",
        "type": "Joystick"
    },
    {
        "id": "button2",
        "type": "Button",
        "properties": {
            "text": "Button2 text"
        }
    },
    {
        "id": "text2",
        "type": "Text",
        "properties": {
            "text": "Right text"
        }
    },
    {
        "id": "label2",
        "type": "Label",
        "properties": {
            "text": "Label right text"
        }
    },
    {
        "id": "spinBox2",
        "type": "Spinbox",
        "properties": {
            "value": 5,
            "from": -25,
            "to": 25,
            "stepSize": 5,
            "suffix": ""
        }
    },
    {
        "id": "levelIndicator2",
        "type": "LevelIndicator",
        "properties": {
            "chargeLevel": 1,
            "from": 0,
            "to": 10,
            "redYellowThreshold": 2,
            "yellowGreenThreshold": 8,
            "suffix": " bar(s)"
        }
    },
    {
        "id": "switch2",
        "type": "Switch",
        "properties": {
            "status": true
        }
    },
    {
        "id": "dropdown1",
        "type": "Dropdown",
        "properties": {
            "model": ["one", "two", "three"],
            "index": 2
        }
    }
])json");
    return text;
}

QString bottom()
{
    // Five buttons, button3 to button7, carry on the numbering from the left and right panels; the
    // uneven indentation around button5 and button6 is part of the text the editor shows.
    static const QString text = QStringLiteral(R"json([
    {
        "id": "button3",
        "type": "Button",
        "properties": {
            "text": "Button3 Text"
        }
    },
    {
        "id": "button4",
        "type": "Button",
        "properties": {
            "text": "Button4 Text"
        }
    },
    {
        "id": "button5",
        "type": "Button",
        "properties": {
            "text": "Button5 Text"
         }
     },
     {
         "id": "button6",
         "type": "Button",
         "properties": {
            "text": "Button6 Text"
        }
    },
    {
        "id": "button7",
        "type": "Button",
        "properties": {
            "text": "Button7 Text"
        }
    }
])json");
    return text;
}

} // namespace DefaultPanelConfigs
