-- Makes one of the user's documents from its language's source
-- (guide.id.md, guide.en.md), for pandoc:
--
--   pandoc -f markdown-smart-auto_identifiers -L documents.lua -M document=KIND
--          -M python=PYTHON -M model=tests/model.py -M version=VERSION ...
--
-- KIND is the document: readme (README.md's user part), windows (the
-- zip's README.txt), web (the web zip's BACA-SAYA.txt), man (the manual
-- page) or page (the page's help). A div whose classes name documents
-- (::: {.windows .web}) is kept in those alone; what stands outside such
-- a div is in every one. A div of class .at-end stands, in the page's
-- help, at its end: how to open the page does not come first on a page
-- that is open already.
--
-- The program's words come from the model of the dialogue, never from the
-- source, so that a changed text reaches every document:
--   [question]{.text}      the text of that name, quoted ("Ingin coba ...");
--                          .short drops a prompt's colon and blanks, .line=N
--                          takes one line of a text of several;
--   ``` {.sample}          the typed lines, one a line: the screen the
--   3                      program shows for them, each after its prompt;
--   ```                    .results keeps only the result lines of all
--                          its screens, and .pipe puts above them the
--                          command that gives them.
-- [quorvelantimo-VERSI-web.zip]{.file} is a file a release holds, its
-- version in place of the placeholder (the README, which is no release's,
-- keeps it); [zip]{.name} is the document's own zip, and [folder]{.name},
-- [file]{.name}, [shown]{.name} name what the user opens in it.

local document, python, model, version, placeholder
local texts = {}
local documents = {readme = true, windows = true, web = true, man = true, page = true}
local plain = false
-- The page's divs of class .at-end, in their order.
local at_end = {}

-- The model's texts, from its JSON: each "name": "text" of ASCII, with the
-- escapes json.dumps writes for it.
local function read_texts()
  local json = pandoc.pipe(python, {"-B", model, "--texts"}, "")
  local escapes = {n = "\n", f = "\f", t = "\t", ['"'] = '"', ["\\"] = "\\", ["/"] = "/"}
  for name, text in json:gmatch('"([%w_]+)": "(.-)"%s*[,}]') do
    texts[name] = text:gsub("\\(.)", function(c)
      return escapes[c] or error("the model's text " .. name .. " holds an escape \\" .. c)
    end)
  end
  if not texts.question then
    error("no texts read from " .. model .. " --texts")
  end
end

local function setup(meta)
  local function get(name)
    local value = meta[name] and pandoc.utils.stringify(meta[name])
    if not value or value == "" then
      error("documents.lua needs -M " .. name .. "=...")
    end
    return value
  end
  document, python, model, version = get("document"), get("python"), get("model"), get("version")
  if not documents[document] then
    error("no document " .. document)
  end
  placeholder = pandoc.utils.stringify(meta.placeholder or "")
  plain = document == "windows" or document == "web"
  read_texts()
end

-- A text of the program as a line of a screen: its line breaks around it
-- dropped, a line of it if asked.
local function text_of(name, attributes)
  local text = texts[name] or error("the program has no text named " .. name)
  text = text:gsub("^\n+", ""):gsub("\n+$", "")
  local line = attributes.line and tonumber(attributes.line)
  if line then
    local lines = {}
    for each in (text .. "\n"):gmatch("(.-)\n") do
      lines[#lines + 1] = each
    end
    text = lines[line] or error(name .. " has no line " .. attributes.line)
  end
  return text
end

local function has(block, class)
  for _, each in ipairs(block.classes) do
    if each == class then
      return true
    end
  end
  return false
end

-- Divs for some documents only.
local function select(div)
  local named, here = false, false
  for _, class in ipairs(div.classes) do
    if documents[class] then
      named = true
      here = here or class == document
    end
  end
  if not named then
    return nil
  end
  if here and document == "page" and has(div, "at-end") then
    at_end[#at_end + 1] = div.content
    return {}
  end
  return here and div.content or {}
end

local function move_to_end(doc)
  for _, content in ipairs(at_end) do
    doc.blocks:extend(content)
  end
  return doc
end

-- Lines for the manual page's .nf block: what roff would read as a request
-- or an escape is escaped, and a minus is the ASCII one a reader types.
local function roff_line(line)
  line = line:gsub("\\", "\\e"):gsub("%-", "\\-")
  if line:match("^[.']") then
    line = "\\&" .. line
  end
  return line
end

-- A block of the program's lines. On the manual page, .QS takes the width of
-- the widest line of all its blocks, so that a narrow page indents them less
-- instead of folding them, and indents every block alike (the width is
-- filled in once all are made); elsewhere a code block.
local widest = 0
local function program_lines(lines)
  if document == "man" then
    local roff = {}
    for _, line in ipairs(lines) do
      widest = math.max(widest, #line)
      roff[#roff + 1] = roff_line(line)
    end
    return pandoc.RawBlock("man", ".PP\n.QS WIDEST\n" .. table.concat(roff, "\n") .. "\n.QE")
  end
  return pandoc.CodeBlock(table.concat(lines, "\n"))
end

local function raw_block(block)
  if block.format == "man" then
    block.text = block.text:gsub("^(%.PP\n%.QS )WIDEST\n", "%1" .. widest .. "\n")
    return block
  end
  return nil
end

local function code_block(block)
  if has(block, "sample") then
    -- A screen; the result lines alone of every screen the dialogue shows.
    local shown = has(block, "results")
      and pandoc.pipe(python, {"-B", model, "--platform", "posix", "dialogue"}, block.text .. "\n")
      or pandoc.pipe(python, {"-B", model, "--screen"}, block.text .. "\n")
    local lines = {}
    local results = text_of("result", {}):match("^[^%%]*"):gsub("%s+$", "")
    for line in (shown .. "\n"):gmatch("(.-)\n") do
      if not has(block, "results") or line:sub(1, #results) == results then
        lines[#lines + 1] = line
      end
    end
    while lines[#lines] == "" do
      lines[#lines] = nil
    end
    if has(block, "pipe") then
      -- The command that gives these lines, from the same answers.
      local given = block.text:gsub("\n", "\\n")
      table.insert(lines, 1, "printf '" .. given .. "\\n' | quorvelantimo | grep " .. results:match("^%S+"))
    end
    return program_lines(lines)
  end
  return nil
end

-- The names of what the user opens, as each document's zip has them; in the
-- README, which is no release's, with the version's placeholder.
local names = {
  folder = {readme = "quorvelantimo-%s-win32", windows = "quorvelantimo-%s-win32",
            web = "quorvelantimo-%s-web", page = "quorvelantimo-%s-web"},
  file = {readme = "quorvelantimo.exe", windows = "quorvelantimo.exe", web = "index.html"},
  zip = {readme = "quorvelantimo-%s-win32.zip", windows = "quorvelantimo-%s-win32.zip",
         web = "quorvelantimo-%s-web.zip"},
  shown = {readme = "quorvelantimo", windows = "quorvelantimo", web = "index"},
}

local function span(element)
  local content = pandoc.utils.stringify(element.content)
  if has(element, "file") then
    -- A release's file: its version in a release's documents.
    return pandoc.Code((content:gsub(placeholder, document == "readme" and placeholder or version)))
  end
  if has(element, "name") then
    local name = (names[content] or error("no name " .. content))[document]
    name = (name or error("no name " .. content .. " in " .. document))
      :gsub("%%s", document == "readme" and placeholder or version)
    return pandoc.Code(name)
  end
  if not has(element, "text") then
    return nil
  end
  local text = text_of(content, element.attributes)
  if has(element, "short") then
    text = text:gsub("[%s:]+$", ""):gsub("%s+", " ")
  end
  if document == "man" then
    -- Whole on one line at any width, its blanks as the program writes them.
    text = text:gsub(" ", "\u{a0}")
  end
  return pandoc.Str('"' .. text .. '"')
end

-- Headings: a section of the README is a level below its language's
-- heading; the page's sections stand below its summary; a manual page's in
-- capitals; plain text's underlined, = for the title, - for a section.
local function header(element)
  if document == "readme" then
    -- A language's heading is the README's second level.
    element.level = has(element, "language") and 2 or element.level + 2
  elseif document == "page" then
    element.level = element.level + 1
  elseif document == "man" and element.level == 1 then
    return pandoc.Header(1, pandoc.utils.stringify(element):upper())
  elseif plain then
    local title = pandoc.utils.stringify(element)
    local rule = element.level == 1 and "-" or "~"
    return pandoc.RawBlock("plain", title .. "\n" .. string.rep(rule, #title))
  end
  return element
end

-- In plain text, a label the screen shows stands in quotes; a blank that
-- ties a number to its word is a blank, for Notepad's sake.
local function strong(element)
  if plain then
    local quoted = pandoc.List({pandoc.Str('"')})
    quoted:extend(element.content)
    quoted:insert(pandoc.Str('"'))
    return quoted
  end
  return nil
end

-- Plain text marks no emphasis, and quotes what is typed or named.
local function emph(element)
  if plain then
    return element.content
  end
  return nil
end

local function code(element)
  if plain then
    return pandoc.Str('"' .. element.text .. '"')
  end
  return nil
end

local function str(element)
  if (plain or document == "readme") and element.text:find("\u{a0}") then
    return pandoc.Str((element.text:gsub("\u{a0}", " ")))
  end
  return nil
end

-- Plain text opens with its title, underlined, the version in it.
local function title(doc)
  if plain then
    local text = pandoc.utils.stringify(doc.meta[document .. "-title"]):gsub("%%s", version)
    table.insert(doc.blocks, 1, pandoc.RawBlock("plain", text .. "\n" .. string.rep("=", #text) .. "\n"))
  end
  return doc
end

return {
  {Meta = setup},
  {Div = select},
  {Pandoc = move_to_end},
  {CodeBlock = code_block, Span = span, Header = header},
  {Strong = strong, Emph = emph, Code = code, Str = str, RawBlock = raw_block},
  {Pandoc = title},
}
