<?php
// Dumps every internal function of the running PHP as one line of tab-separated fields:
//   name <TAB> parameter list <TAB> return type <TAB> extension
// written the way the editor's PHP catalogue shows them: "type name", optional parameters
// nested in "[, ...]", by-reference parameters with "&", a variadic one as "[, type ...]".
// The output is sorted by bytes so that a rerun with the same extensions gives the same file.

// Classes that stand in for what older PHP versions handed out as resources (GdImage,
// CurlHandle, PgSql\Connection, ...): final, with no public methods of their own.
function isHandleClass(string $name): bool
{
    static $known = [];
    if (isset($known[$name])) {
        return $known[$name];
    }
    $result = false;
    if (class_exists($name, false) || interface_exists($name, false)) {
        $class = new ReflectionClass($name);
        if ($class->isInternal() && $class->isFinal() && !$class->isInterface()) {
            $result = true;
            foreach ($class->getMethods(ReflectionMethod::IS_PUBLIC) as $method) {
                if (!in_array($method->getName(), ['__serialize', '__unserialize'], true)) {
                    $result = false;
                    break;
                }
            }
        }
    }
    return $known[$name] = $result;
}

function simpleType(string $type): string
{
    switch (strtolower($type)) {
        case 'int': case 'float': case 'string': case 'bool': case 'array': case 'callable':
        case 'object': case 'mixed': case 'void':
            return strtolower($type);
        case 'iterable':
            return 'array';
        case 'false': case 'true':
            return 'bool';
        case 'never':
            return 'void';
        case 'static': case 'self':
            return 'object';
    }
    return isHandleClass($type) ? 'resource' : 'object';
}

// Reduces a declared type to one word: null is dropped, false or true beside another type is
// dropped (it only marks failure), int|float is "number", any other union is "mixed".
function typeWord(?ReflectionType $type, string $missing): string
{
    if ($type === null) {
        return $missing;
    }
    $names = [];
    if ($type instanceof ReflectionNamedType) {
        $names[] = $type->getName();
    } else {
        foreach ($type->getTypes() as $part) {
            // Intersection types inside a union come out as one class word.
            $names[] = $part instanceof ReflectionNamedType ? $part->getName() : 'object';
        }
    }
    $names = array_values(array_filter($names, fn($n) => strtolower($n) !== 'null'));
    if (count($names) > 1) {
        $names = array_values(array_filter(
            $names, fn($n) => !in_array(strtolower($n), ['false', 'true'], true)));
    }
    $words = array_values(array_unique(array_map('simpleType', $names)));
    sort($words, SORT_STRING);
    if (count($words) === 0) {
        return $missing;
    }
    if (count($words) === 1) {
        return $words[0];
    }
    if ($words === ['float', 'int']) {
        return 'number';
    }
    return 'mixed';
}

function parameterList(ReflectionFunction $function): string
{
    $text = '';
    $open = 0;
    foreach ($function->getParameters() as $index => $parameter) {
        $word = typeWord($parameter->getType(), 'mixed');
        if ($parameter->isVariadic()) {
            $piece = $word . ' ...';
        } else {
            $piece = $word . ' ' . ($parameter->isPassedByReference() ? '&' : '')
                . $parameter->getName();
        }
        if ($parameter->isOptional() || $parameter->isVariadic()) {
            $text .= ($index === 0 ? '[' : ' [, ') . $piece;
            $open++;
        } else {
            $text .= ($index === 0 ? '' : ', ') . $piece;
        }
    }
    $text .= str_repeat(']', $open);
    return $text === '' ? 'void' : $text;
}

$lines = [];
foreach (get_defined_functions()['internal'] as $name) {
    if (strpos($name, '\\') !== false) {
        continue; // namespaced helpers are not typed as plain names
    }
    $function = new ReflectionFunction($name);
    $extension = $function->getExtensionName();
    // A function without a declared return type shows "?"; one that hands back a callable
    // (an earlier handler) shows "mixed", as the catalogue has no word for it.
    $returns = typeWord($function->getReturnType(), '?');
    if ($returns === 'callable') {
        $returns = 'mixed';
    }
    $lines[] = $name . "\t" . parameterList($function) . "\t" . $returns . "\t"
        . ($extension === false ? '' : strtolower($extension));
}
sort($lines, SORT_STRING);
echo implode("\n", $lines), "\n";
