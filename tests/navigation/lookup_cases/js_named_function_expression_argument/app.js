app.use(function logger(req, res, next) {
  next();
});

function later() { return logger; }
