var codecs = require('./tables');
var table = codecs.cp437;
var flag = codecs.binary;
