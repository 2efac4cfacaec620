// Gives the output back to the effect of the shown frame after
// TestColor.qs or Blackout.qs held it.

rigcoreInterface.pauseCurrentEffect(false);
VDP.logAppend("Script: effects resumed");
"Effects resumed";
