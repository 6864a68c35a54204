<?php

$dispatcher = new Dispatcher();
$dispatcher->run();
