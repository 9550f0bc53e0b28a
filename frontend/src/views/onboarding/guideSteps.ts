// The six steps of the first-run guide.
export interface GuideStep {
  icon: string;
  title: string;
  description: string;
  tip: string;
}

export const GUIDE_STEPS: readonly GuideStep[] = [
  {
    icon: "📚",
    title: "📚 Binder 结构化大纲书架",
    description: "左侧的 Binder 书架用拖拽管理卷、章与场景的层级结构；正文手稿与研究资料笔记并排收纳，随时切换。",
    tip: "💡 小贴士: 右键点击任意节点、点击节点的“更多”按钮，或使用手稿标题栏的图标，都可以新建条目。",
  },
  {
    icon: "✍️",
    title: "✍️ 沉浸写作与高精度字数核准",
    description: "富文本编辑器支持选区批注与高亮；顶部有每日目标进度条；字数可按起点规则、晋江规则以及含标点的中文字符分别统计。",
    tip: "💡 小贴士: 编辑器会自动进行 500ms 物理安全保存，绝不丢字！",
  },
  {
    icon: "✨",
    title: "✨ 禅修专注模式 (Zen Mode)",
    description: "点击顶栏的 ✨ 按钮或按 Esc 键，两侧面板一起收起；有羊皮纸、午夜墨色与静谧青绿三种背景主题可选。",
    tip: "💡 小贴士: 把鼠标移到屏幕最上方，就会浮现悬浮控制栏。",
  },
  {
    icon: "🔍",
    title: "🔍 全局查找与跨章定位穿梭",
    description: "按 Cmd+F 或 Ctrl+F 打开查找栏，可在本章内查找与替换；开启全书搜索后，“下一处”按钮会跨章节跳转并把匹配处居中显示。",
    tip: "💡 小贴士: 高亮只是编辑器的装饰层，绝不会改动您保存的正文。",
  },
  {
    icon: "🔬",
    title: "🔬 设定一致性守护与伏笔箱",
    description: "设定库收录人物姓名、外貌、秘密、地点与术语；一致性体检能找出年龄矛盾、时间线异常、禁用写法以及迟迟未回收的伏笔。",
    tip: "💡 小贴士: 输入 @ 符号即可在正文快速关联引用设定库实体！",
  },
  {
    icon: "📤",
    title: "📤 出版交付级编译导出中心",
    description: "导出中心提供标点检查与中英文混用标点的一键修正，可选择章节范围与首行缩进，输出 TXT、MD、Word 或 PDF。",
    tip: "💡 建议: 一键导入我们的官方示例项目《vade》，即可立即在沙盒中体验所有核心玩法！",
  },
];
