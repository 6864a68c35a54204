<%
Declare Function Beep Lib "kernel32" (ByVal f As Long) As Long
Sub Greet(name)
    Response.Write name
End Sub
greet "you"
beep 440
%>
