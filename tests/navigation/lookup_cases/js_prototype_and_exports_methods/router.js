// handle runs the stack
Router.prototype.handle = function handle(req, res, out) {
  return out();
};
