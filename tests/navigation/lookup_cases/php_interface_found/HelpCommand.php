<?php

class HelpCommand implements HelperInterface
{
}
