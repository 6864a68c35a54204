<?php

/**
 * Every HelperInterface has a name.
 */
interface HelperInterface
{
    public function getName();
}
