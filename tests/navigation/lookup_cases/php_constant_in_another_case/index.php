<?php

Debug::enable();
