module.exports = init

function init(app) {
  return app
}
