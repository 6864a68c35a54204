Declare Sub Beep Lib "kernel32" ()
