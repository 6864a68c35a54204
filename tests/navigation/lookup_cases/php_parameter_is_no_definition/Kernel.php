<?php

class Kernel
{
    public function __construct(string $environment,
        bool $debug = false)
    {
        $this->debug = $debug;
    }

    private bool $debug;
}
