Attribute VB_Name = "Calc"
Declare Sub Sleep Lib "kernel32" (ByVal ms As Long)
Dim Total As Integer

Sub AddOne()
    total = total + 1
    Sleep 10
End Sub
