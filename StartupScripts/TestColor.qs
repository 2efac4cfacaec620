// Holds one colour on the selected output of the selected controller (on
// every output of every controller while "All Supplies" is selected), for
// checking the wiring of RGB fixtures. The effect output is paused first so
// that the next effect tick does not paint over the colour; run
// ResumeEffects.qs to give the output back to the effects.
//
// Change these three values (0 to 255) to test another colour.
var testRed = 255;
var testGreen = 0;
var testBlue = 0;

function sendTestColor(red, green, blue) {
    var allSupplies = 29999;
    var uid = VDP.getCurrentDeviceUID();
    if (uid < 0)
        return "No controller selected";

    var frame = [];
    var color = [red, green, blue];
    for (var channel = 0; channel < 512; ++channel)
        frame.push(color[channel % 3]);

    rigcoreInterface.pauseCurrentEffect(true);
    var sent = 0;
    if (uid == allSupplies) {
        var found = rigcoreInterface.getDiscoveredDevicesNumber();
        for (var each = 0; each < found; ++each) {
            var outputs = rigcoreInterface.getDeviceProperty(each, "number_outputs");
            for (var port = 0; port < outputs; ++port, ++sent)
                rigcoreInterface.sendScriptBuffer(each, port, 0, frame, frame.length);
        }
    } else {
        rigcoreInterface.sendScriptBuffer(uid, VDP.getCurrentPortIndex(), 0, frame, frame.length);
        sent = 1;
    }
    VDP.logAppend("Script: test color " + red + "/" + green + "/" + blue + " held on " + sent + " output(s)");
    return "Test color sent to " + sent + " output(s)";
}

sendTestColor(testRed, testGreen, testBlue);
