package consts

// AppId names the service where it registers itself.
const AppId = "svc-template"
