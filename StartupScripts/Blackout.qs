// Sends black to every output of every controller the program has found
// and holds it: the effect output is paused so that no effect lights the
// fixtures again. Run ResumeEffects.qs to give the output back.

function blackout() {
    var frame = [];
    for (var channel = 0; channel < 512; ++channel)
        frame.push(0);

    rigcoreInterface.pauseCurrentEffect(true);
    var sent = 0;
    var found = rigcoreInterface.getDiscoveredDevicesNumber();
    for (var uid = 0; uid < found; ++uid) {
        var outputs = rigcoreInterface.getDeviceProperty(uid, "number_outputs");
        for (var port = 0; port < outputs; ++port, ++sent)
            rigcoreInterface.sendScriptBuffer(uid, port, 0, frame, frame.length);
    }
    VDP.logAppend("Script: blackout held on " + sent + " output(s)");
    return "Black sent to " + sent + " output(s)";
}

blackout();
