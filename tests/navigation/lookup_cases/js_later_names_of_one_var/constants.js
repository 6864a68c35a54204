export var YEAR = 0,
    MONTH = 1,
    DATE = 2;

var table = { a: 1, b: 2 },
    names = {};
