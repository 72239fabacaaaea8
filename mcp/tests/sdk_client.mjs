// Drives `brendosta-cli mcp` with the MCP TypeScript SDK through its stdio transport, as an agent host
// would. Exit 77 (skipped) when the SDK is not installed. When raster export lands, this session also
// exports a frame and reads the PNG screenshot.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import assert from 'node:assert/strict';

const cli = process.argv[2];
const modules = process.env.PELTO_MCP_CLIENT_MODULES ?? '';
const sdk = join(modules, '@modelcontextprotocol', 'sdk', 'dist', 'esm', 'client');
if (!existsSync(join(sdk, 'index.js'))) {
  console.log(`skipped: @modelcontextprotocol/sdk is not installed under ${modules}`);
  process.exit(77);
}
const { Client } = await import(pathToFileURL(join(sdk, 'index.js')).href);
const { StdioClientTransport } = await import(pathToFileURL(join(sdk, 'stdio.js')).href);

const transport = new StdioClientTransport({ command: cli, args: ['mcp', '--no-system-fonts'], stderr: 'pipe' });
let stderr = '';
transport.stderr?.on('data', (chunk) => { stderr += chunk; });
const client = new Client({ name: 'pelto-test', version: '1.0.0' });
try {
  await client.connect(transport);
  assert.equal(client.getServerVersion().name, 'pelto');
  assert.ok(client.getServerCapabilities().tools);
  assert.match(client.getInstructions(), /Backend: headless \(in-process engine session; no window\)\.$/);
  await client.ping();

  const { tools } = await client.listTools();
  assert.equal(tools.length, 18);
  assert.deepEqual(tools.slice(0, 3).map((t) => t.name), ['list_commands', 'run_command', 'batch']);
  assert.equal(tools[0].inputSchema.type, 'object');

  const listed = await client.callTool({ name: 'list_commands', arguments: {} });
  assert.equal(listed.isError, false);
  const text = listed.content[0].text;
  const header = text.match(/^(\d+) commands \(id — label \[menu\] \(shortcut\) params; \* = undoable\):\n/);
  assert.ok(header, text);
  assert.equal(text.trimEnd().split('\n').length - 1, Number(header[1]));
  assert.match(text, /^edit\.undo — Undo \[Edit\] /m);

  const undone = await client.callTool({ name: 'run_command', arguments: { command: 'edit.undo' } });
  assert.equal(undone.isError, false, undone.content[0].text);
  assert.deepEqual(JSON.parse(undone.content[0].text), { undone: false });

  const refused = await client.callTool({ name: 'run_command', arguments: { command: 'no.such' } });
  assert.equal(refused.isError, true);

  const prompts = await client.listPrompts();
  assert.equal(prompts.prompts.length, 4);
  const prompt = await client.getPrompt({ name: 'design_system', arguments: {} });
  assert.match(prompt.messages[0].content.text, /"Core" design system/);
  console.log('1 passed, 0 failed');
} catch (e) {
  console.error(e);
  console.error(stderr);
  process.exitCode = 1;
} finally {
  await client.close();
}
