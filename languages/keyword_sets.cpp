/*
 * Defines the constant keyword texts declared in keyword_sets.h, one NUL-terminated array per
 * language inside namespace q32. Each array takes its size from its string literal, so adding or
 * removing a word needs no other change. Adjacent literals are joined by the compiler with nothing
 * in between, so every line but the last must end with a space, or its last word fuses with the
 * next line's first. Words are plain runs of bytes between spaces; the lists are mostly lowercase,
 * with Python keeping its capitals.
 */
#include "languages/keyword_sets.h"

// The lists are kept exactly as they have always been, odd spots included:
// PHP has a few double spaces between words, and the SQL list ends with a
// space and holds "some|" (bar and all) instead of "some", so that "some" is
// never coloured as a keyword.

namespace q32 {

// The C++ list includes the alternative operator spellings (and, bitor, not_eq, xor_eq), so those
// words get keyword colouring like the rest.
const char CppKeywords[] =
    "and and_eq asm auto bitand bitor bool break case catch char class compl const "
    "const_cast continue default delete do double dynamic_cast else enum explicit export "
    "extern false float for friend goto if inline int long mutable namespace new not not_eq "
    "operator or or_eq private protected public register reinterpret_cast return short "
    "signed sizeof static static_cast struct switch template this throw true try typedef "
    "typeid typename union unsigned using virtual void volatile wchar_t while xor xor_eq";

// Elements come first, from "a" to "xmlns", then attributes from "abbr" on, then input type values
// from "text" to "image", then "public", "!doctype" and "xml". Words shared by two groups, such as
// "abbr", "cite" and "label", therefore appear twice.
const char HtmlKeywords[] =
    "a abbr acronym address applet area b base basefont bdo big blockquote body br button "
    "caption center cite code col colgroup dd del dfn dir div dl dt em fieldset font form "
    "frame frameset h1 h2 h3 h4 h5 h6 head hr html i iframe img input ins isindex kbd label "
    "legend li link map menu meta noframes noscript object ol optgroup option p param pre q "
    "s samp script select small span strike strong style sub sup table tbody td textarea "
    "tfoot th thead title tr tt u ul var xmlns abbr accept-charset accept accesskey action "
    "align alink alt archive axis background bgcolor border cellpadding cellspacing char "
    "charoff charset checked cite class classid clear codebase codetype color cols colspan "
    "compact content coords data datafld dataformatas datapagesize datasrc datetime declare "
    "defer dir disabled enctype face for frame frameborder headers height href hreflang "
    "hspace http-equiv id ismap label lang language link longdesc marginwidth marginheight "
    "maxlength media method multiple name nohref noresize noshade nowrap object onblur "
    "onchange onclick ondblclick onfocus onkeydown onkeypress onkeyup onload onmousedown "
    "onmousemove onmouseover onmouseout onmouseup onreset onselect onsubmit onunload profile "
    "prompt readonly rel rev rows rowspan rules scheme scope shape size span src standby "
    "start style summary tabindex target text title type usemap valign value valuetype "
    "version vlink vspace width text password checkbox radio submit reset file hidden image "
    "public !doctype xml";

// Only statement words are listed; literals such as true or null and operators such as new or
// typeof are not in this set.
const char JavaScriptKeywords[] =
    "break case catch continue default do else for function if return throw try var while";

// Statement words come first, then the data type names from "boolean" to "variant" at the end;
// "type" appears in both parts.
const char VbScriptKeywords[] =
    "and as byref byval case call const continue dim do each else elseif end error exit "
    "false for function global goto if in loop me new next not nothing on optional or "
    "private public redim rem resume select set sub then to true type while with boolean "
    "byte currency date double integer long object single string type variant";

// The magic constants and methods are listed lowercase with their double underscores (__class__ to
// __wakeup), and language constructs written like functions, such as die, echo, isset and empty,
// are included.
const char PhpKeywords[] =
    "and array as bool boolean break case cfunction class const continue declare  default "
    "die directory do double echo else elseif empty enddeclare endfor  endforeach endif "
    "endswitch endwhile eval exit extends false float for  foreach function global if "
    "include include_once int integer isset list new  null object old_function or parent "
    "print real require require_once resource  return static stdclass string switch true "
    "unset use var while xor  abstract catch clone exception final implements interface "
    "php_user_filter  private protected public this throw try  __class__ __file__ "
    "__function__ __line__ __method__ __sleep __wakeup";

// Unlike the other lists, case is kept as the language writes it: False, None and True start with
// capitals, everything else is lowercase.
const char PythonKeywords[] =
    "False None True and as assert break class continue def del elif else except finally for "
    "from global if import in is lambda nonlocal not or pass raise return try while with "
    "yield";

// Reserved words come first, then function names from "count" to "group_concat" and conflict words
// from "abort" to "conflict"; "like" and "ignore" appear in both the reserved part and a later
// part.
const char SqlKeywords[] =
    "absolute action add admin after aggregate alias all allocate alter and any are array as "
    "asc assertion at authorization before begin binary bit blob boolean both breadth by "
    "call cascade cascaded case cast catalog char character check class clob close collate "
    "collation column commit completion connect connection constraint constraints "
    "constructor continue corresponding create cross cube current current_date current_path "
    "current_role current_time current_timestamp current_user cursor cycle data date day "
    "deallocate dec decimal declare default deferrable deferred delete depth deref desc "
    "describe descriptor destroy destructor deterministic dictionary diagnostics disconnect "
    "distinct domain double drop dynamic each else end end-exec equals escape every except "
    "exception exec execute external false fetch first float for foreign found from free "
    "full function general get global go goto grant group grouping having host hour identity "
    "if ignore immediate in indicator initialize initially inner inout input insert int "
    "integer intersect interval into is isolation iterate join key language large last "
    "lateral leading left less level like limit local localtime localtimestamp locator map "
    "match minute modifies modify module month names national natural nchar nclob new next "
    "no none not null numeric object of off old on only open operation option or order "
    "ordinality out outer output pad parameter parameters partial path postfix precision "
    "prefix preorder prepare preserve primary prior privileges procedure public read reads "
    "real recursive ref references referencing relative restrict result return returns "
    "revoke right role rollback rollup routine row rows savepoint schema scroll scope search "
    "second section select sequence session session_user set sets size smallint some| space "
    "specific specifictype sql sqlexception sqlstate sqlwarning start state statement static "
    "structure system_user table temporary terminate than then time timestamp timezone_hour "
    "timezone_minute to trailing transaction translation treat trigger true under union "
    "unique unknown unnest update usage user using value values varchar variable varying "
    "view when whenever where with without work write year count sum abs changes coalesce "
    "glob ifnull hex last_insert_rowid length like lower ltrim max min nullif quote random "
    "randomblob replace round rtrim soundex substr total_changes trim typeof upper zeroblob "
    "avg group_concat total maxwith minwith ignore abort fail attach conflict zone ";

// The list ends without a trailing space, unlike the SQL one, and "property" appears twice.
const char BasicKeywords[] =
    "and begin case call create continue do each else elseif end erase error event exit "
    "false for function get gosub goto if implement in load loop lset me mid new next not "
    "nothing on or property raiseevent rem resume return rset select set stop sub then to "
    "true unload until wend while with withevents attribute alias as boolean byref byte "
    "byval const compare currency date declare dim double enum explicit friend global "
    "integer let lib long module object option optional preserve private property public "
    "redim single static string type variant";

} // namespace q32
