<?php

class Debug
{
    public static function enable() {}
}
