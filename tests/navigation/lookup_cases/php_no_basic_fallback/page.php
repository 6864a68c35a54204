<html>
<script language="vbscript">
Dim counter
counter = counter + 1
</script>
</html>
