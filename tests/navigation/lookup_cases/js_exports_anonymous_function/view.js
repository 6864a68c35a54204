exports.render = function (name, options) {
  return name;
};
