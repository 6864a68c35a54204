from server import serve
from settings import Settings


settings = Settings("server.ini")
serve(settings.host, settings.port)
