-- Neovim's own language client against `korvex lsp`: run as
--   KORVEX=build/bin/korvex SCENE=tests/lsp/nvim_scene.json nvim --headless --clean -n -i NONE -c "luafile tests/lsp/nvim_check.lua"
-- It opens a scene with an error, waits for the diagnostic and checks its range and message,
-- types `"class": "Se` and asks for completion, and goes to the definition of a transition's
-- target. It quits with status 0 when every check holds, 1 otherwise.

local failures = {}
local function check(what, ok, detail)
  if not ok then table.insert(failures, what .. (detail and (": " .. detail) or "")) end
end
local function finish()
  for _, f in ipairs(failures) do io.stderr:write("FAIL " .. f .. "\n") end
  if #failures == 0 then io.stdout:write("ok\n") end
  vim.cmd(#failures == 0 and "qall!" or "cquit! 1")
end

local ok, err = pcall(function()
  vim.cmd("edit " .. vim.fn.fnameescape(os.getenv("SCENE")))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = "korvex",
    cmd = { os.getenv("KORVEX"), "lsp" },
    root_dir = vim.fn.getcwd(),
    flags = { debounce_text_changes = 0 },
  })
  check("the client starts", id ~= nil)
  vim.lsp.buf_attach_client(buf, id)

  -- The diagnostic: on "Opne", line 10 (0-based 9).
  local got = vim.wait(20000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
  check("a diagnostic arrives", got)
  local d = vim.diagnostic.get(buf)[1]
  if d then
    local line = vim.api.nvim_buf_get_lines(buf, d.lnum, d.lnum + 1, false)[1]
    local col = line:find('"Opne"', 1, true) - 1
    check("diagnostic message", d.message == 'transition to unknown state "Opne"; did you mean "Open"?', d.message)
    check("diagnostic range", d.lnum == 9 and d.col == col and d.end_lnum == 9 and d.end_col == col + 6,
          string.format("%d:%d-%d:%d", d.lnum, d.col, d.end_lnum, d.end_col))
  end

  -- Completion where a new action is typed before WriteLog.
  local row = 8
  local line = vim.api.nvim_buf_get_lines(buf, row, row + 1, false)[1]
  local at = line:find('{"class": "WriteLog"', 1, true) - 1
  vim.api.nvim_buf_set_text(buf, row, at, row, at, { '{"class": "Se"}, ' })
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(buf) },
    position = { line = row, character = at + #'{"class": "Se' },
  }
  local replies = vim.lsp.buf_request_sync(buf, "textDocument/completion", params, 10000) or {}
  local labels = {}
  for _, reply in pairs(replies) do
    local items = reply.result and (reply.result.items or reply.result) or {}
    for _, item in ipairs(items) do labels[item.label] = item end
  end
  check("SetIntValue is offered", labels["SetIntValue"] ~= nil)
  local edit = labels["SetIntValue"] and labels["SetIntValue"].textEdit
  check("the edit replaces what was typed", edit and edit.range.start.character == at + #'{"class": "' and
        edit.range["end"].character == at + #'{"class": "Se', vim.inspect(edit))

  -- Go to definition on the transition's "to": the cursor lands on the state's name.
  local to_row = 9
  local to_line = vim.api.nvim_buf_get_lines(buf, to_row, to_row + 1, false)[1]
  -- The misspelt name has no declaration: correct it first, as the quick fix would.
  local fix_col = to_line:find('"Opne"', 1, true) - 1
  vim.api.nvim_buf_set_text(buf, to_row, fix_col, to_row, fix_col + 6, { '"Open"' })
  vim.api.nvim_win_set_cursor(0, { to_row + 1, fix_col + 2 })
  vim.lsp.buf.definition()
  local target_row = 10
  local target_col = vim.api.nvim_buf_get_lines(buf, target_row, target_row + 1, false)[1]:find('"Open"', 1, true) - 1
  local moved = vim.wait(10000, function()
    local cursor = vim.api.nvim_win_get_cursor(0)
    return cursor[1] == target_row + 1 and cursor[2] == target_col
  end, 20)
  local cursor = vim.api.nvim_win_get_cursor(0)
  check("go to definition", moved, string.format("cursor at %d:%d", cursor[1], cursor[2]))

  vim.lsp.stop_client(id)
end)
check("the script runs", ok, tostring(err))
finish()
