// Lists every controller the program has found: its uid, its name, how it
// is reached (IP address or serial number) and its number of outputs. The
// lines go to the console's output pane; the last line of the console says
// how many controllers were listed.

function listControllers() {
    var write = function (line) {
        if (typeof output != "undefined" && output !== null)
            output.append(line);
        else
            VDP.logAppend(line);
    };
    var found = rigcoreInterface.getDiscoveredDevicesNumber();
    var listed = 0;
    for (var uid = 0; uid < found; ++uid) {
        var name = rigcoreInterface.getDeviceProperty(uid, "name");
        if (name === undefined || name === null)
            continue;
        var usb = rigcoreInterface.getDeviceProperty(uid, "interface_type") == 2;
        var reachedAs = usb ? "serial " + rigcoreInterface.getDeviceProperty(uid, "serial_number_string")
                            : "IP " + rigcoreInterface.getDeviceProperty(uid, "ip");
        var outputs = rigcoreInterface.getDeviceProperty(uid, "number_outputs");
        var selected = uid == VDP.getCurrentDeviceUID() ? "  (selected)" : "";
        write(uid + ": " + name + ", " + reachedAs + ", " + outputs + " output(s)" + selected);
        ++listed;
    }
    return listed + " controller(s) listed";
}

listControllers();
