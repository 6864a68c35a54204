<?php
class Cart {
    function reset() { var $total; }
    var $total;
    function addItem($item) {
        $this->total += 1;
    }
}
