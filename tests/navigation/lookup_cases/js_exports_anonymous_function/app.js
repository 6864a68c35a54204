var view = require("./view");
view.render("index");
