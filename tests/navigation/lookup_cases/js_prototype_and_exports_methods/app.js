var router = new Router();
router.handle(req, res);
