init(app,
  { debug: true })
start(app)
