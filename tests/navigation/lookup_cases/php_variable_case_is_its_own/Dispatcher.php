<?php

class Dispatcher
{
}
